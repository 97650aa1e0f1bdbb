// Texts from files and from the network shown on a terminal: their control characters are
// made visible instead of being obeyed.
#pragma once

#include <string>
#include <string_view>

namespace korvex {

// The text with its control characters (below 0x20, and 0x7F) shown escaped, as "\n",
// "\r", "\t" or "\xHH", so that a text from a damaged file cannot move the cursor,
// change colours or split a line on a terminal. With `keepLineFeeds`, "\n" stays a
// line break.
std::string escapeControlCharacters(std::string_view text, bool keepLineFeeds = false);

}  // namespace korvex
