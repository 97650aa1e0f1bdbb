// Texts from files reach the terminal with their control characters shown, not obeyed.
#include <gtest/gtest.h>

#include "common/control_characters.h"

namespace korvex {
namespace {

TEST(EscapeControlCharacters, ShowsEveryControlCharacterAndKeepsTheRest) {
  struct Case {
    std::string text;
    bool keepLineFeeds;
    std::string shown;
  };
  const Case cases[] = {
      {"plain text, \xC3\xA4 and \xD0\x96", false, "plain text, \xC3\xA4 and \xD0\x96"},
      {"\x1B[2Jcleared", false, "\\x1B[2Jcleared"},
      {"bell\a del\x7F nul" + std::string(1, '\0'), false, "bell\\x07 del\\x7F nul\\x00"},
      {"one\r\ntwo\tthree", false, "one\\r\\ntwo\\tthree"},
      {"line one\nline two\x1B", true, "line one\nline two\\x1B"},
  };
  for (const Case& c : cases) EXPECT_EQ(escapeControlCharacters(c.text, c.keepLineFeeds), c.shown) << c.shown;
}

}  // namespace
}  // namespace korvex
