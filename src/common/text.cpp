/*
 * Byte-wise text helpers in which only ASCII letters have case: lowering, comparing, prefix and
 * substring search, space removal, strict decimal conversion, and splitting into lines or
 * ";"-ended list items. Each takes its input as a view and builds only the value it returns, with
 * no shared state.
 */
#include "common/text.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace korvex {

std::string toLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = asciiLower(c);
  return out;
}

bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  return true;
}

bool startsWithIgnoreCaseAscii(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoreCaseAscii(text.substr(0, prefix.size()), prefix);
}

// The first letter is looked for with memchr in both cases: most texts searched hold
// the word seldom or never.
std::size_t findIgnoreCaseAscii(std::string_view text, std::string_view loweredWord, std::size_t from) {
  constexpr std::size_t npos = std::string_view::npos;
  if (loweredWord.empty() || text.size() < loweredWord.size()) return npos;
  const std::size_t lastStart = text.size() - loweredWord.size();
  const char lower = loweredWord[0];
  // Only a lower-case ASCII letter has a second form; any other first byte is searched under the
  // same value twice.
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - ('a' - 'A')) : lower;
  std::size_t nextLower = text.find(lower, from);
  std::size_t nextUpper = text.find(upper, from);
  for (;;) {
    // The nearer of the two next hits is tried, and after a mismatch only that form's search moves
    // on. Example: "xAb" searched for "ab" finds 'A' at 1 through the upper search, and returns 1.
    const std::size_t i = std::min(nextLower, nextUpper);
    if (i == npos || i > lastStart) return npos;
    if (equalsIgnoreCaseAscii(text.substr(i, loweredWord.size()), loweredWord)) return i;
    if (i == nextLower)
      nextLower = text.find(lower, i + 1);
    else
      nextUpper = text.find(upper, i + 1);
  }
}

std::string removeSpaces(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != ' ') out.push_back(c);
  return out;
}

std::optional<std::int64_t> parseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // The sign is kept apart from the digits given to from_chars, then applied at the end, so
  // "-9223372036854775808" overflows on its digits and returns nothing.
  std::size_t start = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  std::int64_t value = 0;
  std::string_view digits = text.substr(start);
  auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || ptr != digits.data() + digits.size()) return std::nullopt;
  return text[0] == '-' ? -value : value;
}

std::string_view valueAfterEquals(std::string_view line) {
  auto eq = line.find('=');
  return eq == std::string_view::npos ? line : line.substr(eq + 1);
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' || text[i] == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      // A CR directly followed by LF ends a single line, so "a\r\nb" gives two lines, not an empty
      // one between them.
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string> splitListValue(std::string_view value) {
  std::vector<std::string> items;
  std::size_t start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == ';') {
      items.emplace_back(value.substr(start, i - start));
      start = i + 1;
    }
  }
  // Text after the last ";" is never pushed: "a;b;c" yields "a" and "b".
  return items;
}

}  // namespace korvex
