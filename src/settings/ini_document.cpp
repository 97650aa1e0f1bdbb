// Parsing and editing of profile-format settings text, line by line.
#include "settings/ini_document.h"

#include "common/text.h"

namespace korvex::settings {
namespace {

// Strips only spaces and tabs from both ends, so a CR or other whitespace stays. The result views
// the caller's buffer and is valid only while that text lives.
std::string_view trimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A comment is a line whose first character after leading blanks is ";"; such a line is never read
// as a key, even when it holds "=".
bool isComment(std::string_view line) {
  line = trimBlanks(line);
  return !line.empty() && line.front() == ';';
}

// Splits a "key=value" line; nothing for lines without "=" and comments.
std::optional<std::pair<std::string_view, std::string_view>> splitKeyLine(std::string_view line) {
  if (isComment(line)) return std::nullopt;
  // The split is at the first "=", so the value may hold more of them: " a = b=c " gives key "a"
  // and value "b=c", and "=x" gives an empty key.
  auto eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return std::make_pair(trimBlanks(line.substr(0, eq)), trimBlanks(line.substr(eq + 1)));
}

// Writes "key=value" with no blanks around "=", so a replaced line loses its old spacing.
std::string keyLine(std::string_view key, std::string_view value) {
  std::string line(key);
  line.push_back('=');
  line.append(value);
  return line;
}

}  // namespace

std::optional<std::string_view> iniSectionName(std::string_view line) {
  line = trimBlanks(line);
  // After trimming, "[]" is a header with an empty name, while "[a] ;note" is not a header because
  // its last character is not "]".
  if (line.size() < 2 || line.front() != '[' || line.back() != ']') return std::nullopt;
  return trimBlanks(line.substr(1, line.size() - 2));
}

IniDocument IniDocument::parse(std::string_view text) {
  // A byte-order mark left by a text editor would hide the first section header.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  IniDocument doc;
  doc.m_lines = splitLines(text);
  return doc;
}

std::optional<std::size_t> IniDocument::findSection(std::string_view section) const {
  // Returns the first match, so a later section with the same name is never reached by value or
  // setValue.
  for (std::size_t i = 0; i < m_lines.size(); ++i) {
    auto name = iniSectionName(m_lines[i]);
    if (name && equalsIgnoreCaseAscii(*name, section)) return i;
  }
  return std::nullopt;
}

std::size_t IniDocument::sectionEnd(std::size_t header) const {
  // The section runs up to the next header or the end of the lines: for "[a]", "x=1", "[b]" and
  // header 0 this gives 2.
  std::size_t i = header + 1;
  while (i < m_lines.size() && !iniSectionName(m_lines[i])) ++i;
  return i;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
  auto header = findSection(section);
  if (!header) return std::nullopt;
  std::size_t end = sectionEnd(*header);
  for (std::size_t i = *header + 1; i < end; ++i) {
    auto pair = splitKeyLine(m_lines[i]);
    if (pair && equalsIgnoreCaseAscii(pair->first, key)) return std::string(pair->second);
  }
  return std::nullopt;
}

void IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
  auto header = findSection(section);
  if (!header) {
    appendSection(section);
    appendKey(key, value);
    return;
  }
  std::size_t end = sectionEnd(*header);
  // Starts right after the header, so a section without keys gets the new key as its first line.
  std::size_t insertAt = *header + 1;
  for (std::size_t i = *header + 1; i < end; ++i) {
    auto pair = splitKeyLine(m_lines[i]);
    if (!pair) continue;
    if (equalsIgnoreCaseAscii(pair->first, key)) {
      m_lines[i] = keyLine(pair->first, value);
      return;
    }
    // Moves one past each key line seen, so comments and blank lines after the last key stay below
    // the new key: for "[s]", "a=1", ";c" the index is 2.
    insertAt = i + 1;
  }
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), keyLine(key, value));
}

void IniDocument::appendSection(std::string_view section) {
  std::string line = "[";
  line.append(section);
  line.push_back(']');
  m_lines.push_back(std::move(line));
}

void IniDocument::appendKey(std::string_view key, std::string_view value) { m_lines.push_back(keyLine(key, value)); }

std::string IniDocument::text() const {
  std::string out;
  for (const auto& line : m_lines) {
    out.append(line);
    // Every line, the last one included, gets CR LF; an empty document gives "".
    out.append(kCrLf);
  }
  return out;
}

}  // namespace korvex::settings
