// A byte-at-a-time tokenizer written as plainly as the rules read, kept as the yardstick
// against which the fast tokenizer's events are compared (tables and random input).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvex::test {

// One event rendered as text: "T[name|p1;p2;...]" for a tag, "X[text]" for text.
std::vector<std::string> referenceTokenize(std::string_view page);

// The same rendering for the events of the real tokenizer.
std::vector<std::string> tokenizeToEvents(std::string_view page);

}  // namespace korvex::test
