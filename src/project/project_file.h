// The project file (.kxp): the keyed lookup through which every setting is read, the
// writers of the creating commands, the options rewrite and the initial crawl state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/user_interface.h"

namespace korvex::project {

inline constexpr std::string_view kSectionNotFound = "\xF1\xE5\xEA\xF6\xE8\xFF \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED\xE0";  // "секция не найдена" (CP1251)
inline constexpr std::string_view kKeyNotFound =
    "\xE8\xE4\xE5\xED\xF2\xE8\xF4\xE8\xEA\xE0\xF2\xEE\xF0 \xED\xE5 \xED\xE0\xE9\xE4\xE5\xED";  // "идентификатор не найден" (CP1251)

// The answer of one lookup: the value, and an error text that is empty on success.
struct KeyLookup {
  std::string value;
  std::string error;
  bool found() const { return error.empty(); }
};

// Looks up `key` in the first section named `section` of the project file at `path`,
// reading the file from its first line (see project_file.cpp for the exact rules).
// An unreadable file is an Io error. `ui`, when given, processes pending messages every
// 100 lines. Any thread that owns the file's path may call it.
Result<KeyLookup> ReadProjectKey(const std::string& path, std::string_view section,
                                 std::string_view key, UserInterface* ui = nullptr);

// A list value "a;b;" -> {"a", "b"}; text after the last ";" is ignored.
std::vector<std::string> ReadListValue(std::string_view value);

}  // namespace korvex::project
