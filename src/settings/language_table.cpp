// Loading, clearing and lookup of the language table.
#include "settings/language_table.h"

#include <algorithm>

#include "common/file_io.h"
#include "common/text.h"
#include "settings/program_settings.h"

namespace korvex::settings {
namespace {

// Shared empty text that entry returns by reference for positions outside the table; being static,
// the reference stays valid.
const std::string kNoText;

// "12#Open" gives "Open" and "a#b#c" gives "b#c"; a line without "#" is kept whole.
std::string_view entryText(std::string_view line) {
  auto hash = line.find('#');
  return hash == std::string_view::npos ? line : line.substr(hash + 1);
}

}  // namespace

// Holds 20 × 300 = 6000 empty texts from the start, so any in-range position can be read before a
// file is loaded.
LanguageTable::LanguageTable() : m_entries(static_cast<std::size_t>(kLanguageSections * kLanguageEntries)) {}

Status LanguageTable::loadLanguageFile(const std::string& path) {
  auto text = readWholeFile(path);
  if (!text) return text.error();
  std::vector<std::string> lines = splitLines(*text);
  // Section 0 stands for lines before the first header; the range check below drops them.
  int section = 0;
  int index = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    // Any "[" anywhere in the line counts as a header, not only one at its start.
    if (line.find('[') != std::string_view::npos) {
      // A header: the line after it is entry 0 of the next section, even a header-like one.
      ++i;
      line = i < lines.size() ? std::string_view(lines[i]) : std::string_view();
      index = 0;
      ++section;
    }
    if (section >= 1 && section <= kLanguageSections && index < kLanguageEntries)
      m_entries[static_cast<std::size_t>((section - 1) * kLanguageEntries + index)] = std::string(entryText(line));
    ++index;
  }
  return Status::success();
}

void LanguageTable::clearLanguageTable() {
  for (int s = 0; s < kLanguageSections; ++s)
    for (int e = 0; e < kLanguageClearedEntries; ++e) m_entries[static_cast<std::size_t>(s * kLanguageEntries + e)].clear();
}

const std::string& LanguageTable::entry(int section, int index) const {
  if (section < 1 || section > kLanguageSections || index < 0 || index >= kLanguageEntries) return kNoText;
  return m_entries[static_cast<std::size_t>((section - 1) * kLanguageEntries + index)];
}

int LanguageTable::findEntry(int section, std::string_view text, int first, int last) const {
  for (int i = std::max(first, 0); i <= last && i < kLanguageEntries; ++i)
    if (entry(section, i) == text) return i;
  return -1;
}

std::string_view languageFileName(std::string_view languageName) {
  if (languageName == kLanguageRussian) return "rus.lng";
  if (languageName == kLanguageGerman) return "grm.lng";
  return "eng.lng";
}

std::string languageFilePath(const ProgramPaths& paths, std::string_view languageName) {
  std::string path = paths.dataDir;
  // An empty data folder gives the relative path "Language/eng.lng" for English.
  if (!path.empty() && path.back() != '/') path.push_back('/');
  return path + "Language/" + std::string(languageFileName(languageName));
}

}  // namespace korvex::settings
