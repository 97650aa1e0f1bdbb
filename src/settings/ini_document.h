// The text of a settings file in the profile format: "[section]" lines followed by
// "key=value" lines. Names compare without regard to ASCII case; edits keep every other
// line, and the order of sections and keys, exactly as they were.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::settings {

class IniDocument {
 public:
  IniDocument() = default;
  // Splits `text` into lines (CR LF, LF or CR ends). Any text parses: lines that are
  // neither a header nor a "key=value" pair are kept and otherwise ignored.
  static IniDocument parse(std::string_view text);

  // The value of `key` in `section`: the first such section and key in the file, the
  // value with spaces and tabs around it removed. Nothing when either is missing.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  // Replaces the value of an existing key (its spelling is kept), or adds the key after
  // the last key of the section, or adds the section with the key at the end.
  void setValue(std::string_view section, std::string_view key, std::string_view value);

  // Adds a section at the end without looking for an existing one (building a new file).
  void appendSection(std::string_view section);
  void appendKey(std::string_view key, std::string_view value);

  // The whole text, every line ended by CR LF.
  std::string text() const;

 private:
  // Index of the header line of the first section named `section`, if any.
  std::optional<std::size_t> findSection(std::string_view section) const;
  // Index one past the last line of the section whose header is at `header`.
  std::size_t sectionEnd(std::size_t header) const;

  std::vector<std::string> m_lines;
};

// True when the line is a section header "[name]" (spaces around it allowed); gives the name.
std::optional<std::string_view> iniSectionName(std::string_view line);

}  // namespace korvex::settings
