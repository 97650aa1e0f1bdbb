/*
 * Expands an address template into lines by putting counter values in place of "#1" and "#2", or
 * of every "#" for the wizard. counterValues turns one counter into strings, and generateAddresses
 * combines one or two such lists by mode. It returns a problem and no lines when a letter counter
 * is incomplete or when "#1" is missing in One mode.
 */
#include "project/url_generator.h"

#include <algorithm>

namespace korvex::project {
namespace {

constexpr std::uint32_t kLargestValue = 65535;

std::uint32_t atLeastOne(std::uint16_t value) { return value == 0 ? 1 : value; }

// Numeric counters always pass, while a letter counter needs both indexes within 0..51, so
// kNoLetter fails it.
bool lettersChosen(const UrlCounter &counter) {
  auto valid = [](int index) {
    return index >= 0 && index < static_cast<int>(kCounterLetters.size());
  };
  return !counter.letters ||
         (valid(counter.startLetter) && valid(counter.endLetter));
}

} // namespace

std::string replacePlaceholder(std::string_view text,
                               std::string_view placeholder,
                               std::string_view value) {
  std::string result;
  result.reserve(text.size() + value.size());
  std::size_t from = 0;
  // Matches are taken left to right without overlap, and the search resumes past each one:
  // replacePlaceholder("a#1b#1", "#1", "7") gives "a7b7".
  for (std::size_t at;
       (at = text.find(placeholder, from)) != std::string_view::npos;
       from = at + placeholder.size()) {
    result.append(text.substr(from, at - from));
    result.append(value);
  }
  result.append(text.substr(from));
  return result;
}

std::vector<std::string> counterValues(const UrlCounter &counter) {
  std::vector<std::string> values;
  if (counter.letters) {
    if (!lettersChosen(counter))
      return values;
    const int last = std::max(counter.startLetter, counter.endLetter);
    // Letters run from the start to the later index, so start 24 ("y") and end 27 ("B") yield y,
    // z, A, B. A last letter before the first stops after one value.
    for (int index = counter.startLetter; index <= last; ++index) {
      values.emplace_back(1, kCounterLetters[static_cast<std::size_t>(index)]);
      if (counter.endLetter < counter.startLetter)
        break;
    }
    return values;
  }
  const std::uint32_t start = atLeastOne(counter.start);
  const std::uint32_t end = std::max(atLeastOne(counter.end), start);
  const std::uint32_t step = atLeastOne(counter.step);
  // The 32-bit value cannot overflow with a step up to 65535. Start 1, end 10, step 4 gives 1, 5,
  // 9, because 13 passes the end.
  for (std::uint32_t value = start; value <= end && value <= kLargestValue;
       value += step)
    values.push_back(std::to_string(value));
  return values;
}

std::vector<std::string> hashCounterAddresses(std::string_view templateText,
                                              std::uint16_t start,
                                              std::uint16_t end,
                                              std::uint16_t step) {
  std::vector<std::string> lines;
  if (step == 0 || templateText.find('#') == std::string_view::npos)
    return lines;
  // Unlike counterValues, a start above the end gives no lines and 0 is not raised to 1. The
  // 32-bit value stops at 65540, where a 16-bit one would wrap to 4.
  for (std::uint32_t value = start; value <= end; value += step)
    lines.push_back(
        replacePlaceholder(templateText, "#", std::to_string(value)));
  return lines;
}

GeneratedAddresses generateAddresses(std::string_view templateText,
                                     CounterMode mode, const UrlCounter &first,
                                     const UrlCounter &second) {
  GeneratedAddresses result;
  if (mode == CounterMode::One) {
    if (templateText.find("#1") == std::string_view::npos) {
      result.problem = GeneratorProblem::NoFirstPlaceholder;
      return result;
    }
    // Without this check an unchosen letter would yield an empty list with no problem reported.
    if (!lettersChosen(first)) {
      result.problem = GeneratorProblem::LetterNotChosen;
      return result;
    }
    for (const std::string &value : counterValues(first))
      result.lines.push_back(replacePlaceholder(templateText, "#1", value));
    return result;
  }
  if (!lettersChosen(first) || !lettersChosen(second)) {
    result.problem = GeneratorProblem::LetterNotChosen;
    return result;
  }
  const std::vector<std::string> outer = counterValues(first);
  const std::vector<std::string> inner = counterValues(second);
  auto line = [&](const std::string &one, const std::string &two) {
    // "#1" is replaced before "#2", so a template "#12" gets the first value followed by "2".
    return replacePlaceholder(replacePlaceholder(templateText, "#1", one), "#2",
                              two);
  };
  if (mode == CounterMode::Nested) {
    result.lines.reserve(outer.size() * inner.size());
    for (const std::string &one : outer)
      for (const std::string &two : inner)
        result.lines.push_back(line(one, two));
    return result;
  }
  // Side by side: one line per value of the longer counter (the second on a
  // tie).
  const std::size_t lines = std::max(outer.size(), inner.size());
  for (std::size_t i = 0; i < lines; ++i)
    result.lines.push_back(line(outer[std::min(i, outer.size() - 1)],
                                inner[std::min(i, inner.size() - 1)]));
  return result;
}

} // namespace korvex::project
