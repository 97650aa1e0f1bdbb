// Small helpers over 8-bit text (bytes in the file's code page), shared by all subsystems.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvex {

// ASCII-only lower-casing: bytes above 127 are left as they are, as in the files we read.
inline char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
std::string toLowerAscii(std::string_view text);
bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b);
// Whether `text` begins with `prefix`, letters compared in either case.
bool startsWithIgnoreCaseAscii(std::string_view text, std::string_view prefix);
// Where `loweredWord` (written in lower case) first stands in `text` at or after `from`,
// letters compared in either case; npos if nowhere.
std::size_t findIgnoreCaseAscii(std::string_view text, std::string_view loweredWord, std::size_t from = 0);

// Removes every space character (0x20).
std::string removeSpaces(std::string_view text);

// Strict decimal conversion: optional sign, digits only, no spaces, fits in 64 bits.
// Returns nothing for an empty or non-decimal text.
std::optional<std::int64_t> parseDecimal(std::string_view text);

// The text after the first "=", or the whole text when it has none.
std::string_view valueAfterEquals(std::string_view line);

// Splits text into lines ended by LF, CR LF or CR; a final line without an end is kept.
std::vector<std::string> splitLines(std::string_view text);

// The items of a list value "a;b;": text between ";" signs; text after the last ";" is dropped.
std::vector<std::string> splitListValue(std::string_view value);

inline constexpr std::string_view kCrLf = "\r\n";

}  // namespace korvex
