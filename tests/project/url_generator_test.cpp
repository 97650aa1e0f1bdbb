/*
 * Tests generateAddresses, which expands a template with "#1" and "#2" placeholders using one or
 * two counters. A counter counts numbers by start, end and step, or letters by index in
 * kCounterLetters. In One mode a single counter is used; Nested varies the second counter inside
 * the first; SideBySide advances both together. Refused inputs return a GeneratorProblem and no
 * lines. The last test covers hashCounterAddresses, the wizard's counter for a single "#". The
 * helpers build counters and join the lines with spaces so one string comparison checks a whole
 * run.
 */
#include "project/url_generator.h"

#include <gtest/gtest.h>

namespace korvex::project {
namespace {

// A numeric counter; any fields not named keep their defaults from UrlCounter's declaration.
UrlCounter numbers(std::uint16_t start, std::uint16_t end,
                   std::uint16_t step = 1) {
  return UrlCounter{.letters = false, .start = start, .end = end, .step = step};
}
UrlCounter letters(char first, char last) {
  // A zero char stands for a letter not chosen and maps to kNoLetter. Any other char maps to its
  // position in kCounterLetters.
  auto index = [](char c) {
    return c == 0 ? kNoLetter : static_cast<int>(kCounterLetters.find(c));
  };
  return UrlCounter{
      .letters = true, .startLetter = index(first), .endLetter = index(last)};
}

// Joins with single spaces and no leading space; an empty list gives "".
std::string joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const auto &line : lines)
    all += (all.empty() ? "" : " ") + line;
  return all;
}

TEST(UrlGenerator, CountersAndTheirCombinations) {
  struct Case {
    const char *name;
    const char *templateText;
    CounterMode mode;
    UrlCounter first;
    UrlCounter second;
    const char *expected; // the lines joined by spaces
  };
  // Worked rows: a step of 3 from 1 to 10 gives 1, 4, 7, 10. A start and step of 0 count as 1,
  // giving 1 2 3. Letters from x to B show small letters coming before capitals. An end below the
  // start yields the start once. 65000 plus 600 would pass 65535, so only 65000 is produced.
  const Case cases[] = {
      {"numbers in steps of 3",
       "p#1.htm",
       CounterMode::One,
       numbers(1, 10, 3),
       {},
       "p1.htm p4.htm p7.htm p10.htm"},
      {"zero start and step count as 1",
       "#1",
       CounterMode::One,
       numbers(0, 3, 0),
       {},
       "1 2 3"},
      {"every placeholder is replaced",
       "#1/#1",
       CounterMode::One,
       numbers(7, 8),
       {},
       "7/7 8/8"},
      {"letters run from a small to a capital one",
       "#1",
       CounterMode::One,
       letters('x', 'B'),
       {},
       "x y z A B"},
      {"end below start yields the start once",
       "#1",
       CounterMode::One,
       numbers(5, 2),
       {},
       "5"},
      {"last letter before the first yields the first once",
       "#1",
       CounterMode::One,
       letters('c', 'a'),
       {},
       "c"},
      {"no wrap past 65535",
       "#1",
       CounterMode::One,
       numbers(65534, 65535),
       {},
       "65534 65535"},
      {"a step past 65535 stops",
       "#1",
       CounterMode::One,
       numbers(65000, 65535, 600),
       {},
       "65000"},
      {"nested: the second counter inside", "#1#2", CounterMode::Nested,
       numbers(1, 2), letters('a', 'c'), "1a 1b 1c 2a 2b 2c"},
      {"side by side: the longer drives", "#1-#2", CounterMode::SideBySide,
       numbers(1, 5), numbers(1, 2), "1-1 2-2 3-2 4-2 5-2"},
      {"side by side: the second drives when longer", "#1-#2",
       CounterMode::SideBySide, numbers(1, 2), letters('a', 'd'),
       "1-a 2-b 2-c 2-d"},
      {"side by side: equal lengths end together", "#1-#2",
       CounterMode::SideBySide, numbers(1, 3), numbers(4, 6), "1-4 2-5 3-6"},
      {"two counters need no placeholder", "fixed", CounterMode::Nested,
       numbers(1, 2), numbers(1, 2), "fixed fixed fixed fixed"},
  };
  // Every row here expects no problem, so a refusal in any row fails both expectations.
  for (const Case &c : cases) {
    GeneratedAddresses got =
        generateAddresses(c.templateText, c.mode, c.first, c.second);
    EXPECT_EQ(got.problem, GeneratorProblem::None) << c.name;
    EXPECT_EQ(joined(got.lines), c.expected) << c.name;
  }
}

// Each refusal leaves the lines empty. In One mode only "#1" counts, so "page#2.htm" is refused. A
// letter counter missing either end letter is refused, for the second counter as well as the
// first.
TEST(UrlGenerator, RefusalsGenerateNothing) {
  struct Case {
    const char *name;
    const char *templateText;
    CounterMode mode;
    UrlCounter first;
    UrlCounter second;
    GeneratorProblem problem;
  };
  const Case cases[] = {
      {"one counter without #1",
       "page#2.htm",
       CounterMode::One,
       numbers(1, 3),
       {},
       GeneratorProblem::NoFirstPlaceholder},
      {"one letter counter without its last letter",
       "#1",
       CounterMode::One,
       letters('a', 0),
       {},
       GeneratorProblem::LetterNotChosen},
      {"the second letter counter without its first letter", "#1#2",
       CounterMode::SideBySide, numbers(1, 3), letters(0, 'c'),
       GeneratorProblem::LetterNotChosen},
  };
  for (const Case &c : cases) {
    GeneratedAddresses got =
        generateAddresses(c.templateText, c.mode, c.first, c.second);
    EXPECT_EQ(got.problem, c.problem) << c.name;
    EXPECT_TRUE(got.lines.empty()) << c.name;
  }
}

TEST(UrlGenerator, TheWizardsSingleHashCounter) {
  struct Case {
    const char *templateText;
    std::uint16_t start, end, step;
    const char *expected;
  };
  // Unlike generateAddresses, this counter produces nothing for a step of 0, a template without
  // "#", or an end below the start. Every "#" takes the same value, and 65535 is reached without
  // wrapping.
  const Case cases[] = {
      {"page#.htm", 1, 3, 1, "page1.htm page2.htm page3.htm"},
      {"page#.htm", 1, 3, 0, ""}, // a step of 0 generates nothing
      {"page.htm", 1, 3, 1, ""},  // no "#"
      {"#-#", 0, 4, 2, "0-0 2-2 4-4"},
      {"#", 5, 2, 1, ""},
      {"#", 65534, 65535, 1, "65534 65535"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(
        joined(hashCounterAddresses(c.templateText, c.start, c.end, c.step)),
        c.expected)
        << c.templateText;
}

} // namespace
} // namespace korvex::project
