// The project file (.kxp): the keyed lookup through which every setting is read.
// Lines are "[Section]" headers and "key=value" lines; names are case-sensitive, nothing
// is trimmed, and only the first matching section and the first matching key count.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/result.h"
#include "common/user_interface.h"

namespace korvex::project {

// "секция не найдена" and "идентификатор не найден" in Windows-1251.
inline constexpr std::string_view kSectionNotFound =
    "\xF1\xE5\xEA\xF6\xE8\xFF \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED\xE0";
inline constexpr std::string_view kKeyNotFound =
    "\xE8\xE4\xE5\xED\xF2\xE8\xF4\xE8\xEA\xE0\xF2\xEE\xF0 \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED";

// The answer of one lookup: the value, and an error text that is empty on success.
// A key missing from the last section of the file gives an empty value and no error.
struct KeyLookup {
  std::string value;
  std::string error;
  bool found() const { return error.empty(); }
};

// A project file bound for a series of lookups. The file is read once at binding; the
// answers are those of reading it from its first line for every lookup, so lookups may
// come in any order. Sections are indexed on first use, so reading a start list of many
// thousand keys costs one pass instead of one pass per key.
class ProjectFileReader {
 public:
  // Reads the file. Errors: Io. `ui`, when given, processes pending messages every 100 lines.
  static Result<ProjectFileReader> bind(const std::string& path, UserInterface* ui = nullptr);

  KeyLookup lookup(std::string_view section, std::string_view key) const;
  const std::vector<std::string>& lines() const { return m_lines; }

 private:
  struct SectionIndex {
    std::unordered_map<std::string, std::string> firstValues;  // key -> value of its first line
    bool endsAtFileEnd = false;  // no later "[" line: a missing key is not an error
  };
  const SectionIndex* sectionIndex(std::string_view section) const;

  std::vector<std::string> m_lines;
  UserInterface* m_ui = nullptr;
  mutable std::unordered_map<std::string, SectionIndex> m_sections;
  mutable std::unordered_map<std::string, bool> m_missingSections;
};

// Looks up `key` in the first section named `section` of the project file at `path`.
// An unreadable file is an Io error; a missing section or key is reported in KeyLookup.
Result<KeyLookup> ReadProjectKey(const std::string& path, std::string_view section,
                                 std::string_view key, UserInterface* ui = nullptr);

// A list value "a;b;" -> {"a", "b"}; text after the last ";" is ignored.
std::vector<std::string> ReadListValue(std::string_view value);

}  // namespace korvex::project
