// The address generator of the known-links project: a template with the
// placeholders
// "#1" and "#2", replaced by the values of one or two counters. A counter
// counts in whole numbers (start, end, step, all 1..65535) or through the
// letters a..z, A..Z.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvex::project {

// The 52 letters of a letter counter, index 0 ("a") to 51 ("Z").
inline constexpr std::string_view kCounterLetters =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
inline constexpr int kNoLetter = -1;

struct UrlCounter {
  bool letters = false;
  // Numeric counter; 0 in any of the three counts as 1.
  std::uint16_t start = 1;
  std::uint16_t end = 1;
  std::uint16_t step = 1;
  // Letter counter: indexes into kCounterLetters, kNoLetter when none is
  // chosen.
  int startLetter = 0;
  int endLetter = 0;
};

enum class CounterMode {
  One,    // "#1" only
  Nested, // every value of the first with every value of the second, the second
          // inner
  SideBySide, // both advance together; the longer drives, the shorter stays at
              // its last value
};

enum class GeneratorProblem {
  None,
  NoFirstPlaceholder, // one counter and the template lacks "#1"
  LetterNotChosen,    // a letter counter without its first or last letter
};

struct GeneratedAddresses {
  std::vector<std::string> lines;
  GeneratorProblem problem = GeneratorProblem::None;
};

// The values of one counter in order. A numeric counter stops before a value
// beyond its end or beyond 65535 (it never wraps); an end below the start
// yields the start once, and so does a last letter before the first. Empty for
// a letter counter without letters.
std::vector<std::string> counterValues(const UrlCounter &counter);

// The addresses of `templateText` for the counters (the second is ignored in
// One mode). With two counters the template is not checked for placeholders; a
// missing one is simply absent from the lines.
GeneratedAddresses generateAddresses(std::string_view templateText,
                                     CounterMode mode, const UrlCounter &first,
                                     const UrlCounter &second = {});

// The wizard's generator: every "#" of the template replaced by start, start +
// step, ... while the value does not pass `end` (nor 65535). Nothing for a step
// of 0 or a template without "#".
std::vector<std::string> hashCounterAddresses(std::string_view templateText,
                                              std::uint16_t start,
                                              std::uint16_t end,
                                              std::uint16_t step);

// Every occurrence of `placeholder` in `text` replaced by `value`.
std::string replacePlaceholder(std::string_view text,
                               std::string_view placeholder,
                               std::string_view value);

} // namespace korvex::project
