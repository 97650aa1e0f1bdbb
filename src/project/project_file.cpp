/*
 * Binds a project file by reading it whole into lines, then answers lookups from per-section
 * indexes built on first use and cached in mutable maps, so a const reader still fills them.
 * sectionIndex finds the first matching header and records each key of that section up to the next
 * "[" line. It also remembers absent sections, so they are not searched again. lookup turns that
 * index into a KeyLookup.
 */
#include "project/project_file.h"

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::project {

Result<ProjectFileReader> ProjectFileReader::bind(const std::string& path, UserInterface* ui) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  ProjectFileReader reader;
  reader.m_lines = splitLines(*content);
  reader.m_ui = ui;
  return reader;
}

const ProjectFileReader::SectionIndex* ProjectFileReader::sectionIndex(std::string_view section) const {
  std::string name(section);
  if (auto it = m_sections.find(name); it != m_sections.end()) return &it->second;
  // An absent section is remembered, so repeated lookups of it cost no further scan.
  if (m_missingSections.count(name)) return nullptr;

  std::string header = "[" + name + "]";
  std::size_t i = 0;
  for (; i < m_lines.size(); ++i) {
    if (m_ui && i > 0 && i % 100 == 0) m_ui->processPendingMessages();
    if (m_lines[i] == header) break;
  }
  if (i == m_lines.size()) {
    m_missingSections[name] = true;
    return nullptr;
  }
  SectionIndex index;
  // The section is taken to run to the file's end until a "[" line is met.
  index.endsAtFileEnd = true;
  std::size_t read = 0;
  for (++i; i < m_lines.size(); ++i) {
    if (m_ui && ++read % 100 == 0) m_ui->processPendingMessages();
    const std::string& line = m_lines[i];
    // Blank lines are skipped and do not end the section.
    if (line.empty()) continue;
    if (line[0] == '[') {
      index.endsAtFileEnd = false;
      break;
    }
    auto eq = line.find('=');
    // A line without "=" is a key with an empty value; for example "abc" gives key "abc", value
    // "".
    std::string key = eq == std::string::npos ? line : line.substr(0, eq);
    std::string value = eq == std::string::npos ? std::string() : line.substr(eq + 1);
    index.firstValues.emplace(std::move(key), std::move(value));  // keeps the first
  }
  // The returned pointer stays valid later, because references to unordered_map elements survive
  // rehashing.
  return &m_sections.emplace(name, std::move(index)).first->second;
}

KeyLookup ProjectFileReader::lookup(std::string_view section, std::string_view key) const {
  KeyLookup result;
  const SectionIndex* index = sectionIndex(section);
  if (!index) {
    result.error = std::string(kSectionNotFound);
    return result;
  }
  if (auto it = index->firstValues.find(std::string(key)); it != index->firstValues.end()) {
    result.value = it->second;
  } else if (!index->endsAtFileEnd) {
    result.error = std::string(kKeyNotFound);
  }
  return result;
}

Result<KeyLookup> ReadProjectKey(const std::string& path, std::string_view section,
                                 std::string_view key, UserInterface* ui) {
  auto reader = ProjectFileReader::bind(path, ui);
  if (!reader) return reader.error();
  return reader->lookup(section, key);
}

std::vector<std::string> ReadListValue(std::string_view value) { return splitListValue(value); }

}  // namespace korvex::project
