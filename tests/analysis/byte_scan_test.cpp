// The inline searches give the answers of the std::string_view searches they stand in
// for, wherever the byte stands relative to the 16-byte steps.
#include "analysis/byte_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace korvex::analysis {
namespace {

TEST(ByteScan, FindLastByteMatchesRfindAtEveryPlace) {
  for (std::size_t length = 0; length <= 50; ++length) {
    const std::string plain(length, 'a');
    EXPECT_EQ(findLastByte(plain, '#'), std::string_view::npos) << length;
    for (std::size_t first = 0; first < length; ++first) {
      for (std::size_t second = first; second < length; ++second) {
        std::string text = plain;
        text[first] = '#';
        text[second] = '#';
        ASSERT_EQ(findLastByte(text, '#'), std::string_view(text).rfind('#')) << text;
        // The same text as a view into a longer string: bytes past its end do not count.
        const std::string longer = text + "####";
        ASSERT_EQ(findLastByte(std::string_view(longer).substr(0, length), '#'), second) << text;
      }
    }
  }
}

// Every place of the word and of a near miss, in texts of every length around the steps,
// seen as views into longer strings whose further bytes would match. The texts hold no
// control bytes or spaces, as the values searched so never do.
TEST(ByteScan, FindFoldedWordIgnoresTheLettersCaseOnly) {
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::string_view word : {"onmouse", "ONMouse", "onmousf", "file:/", "FILE:/", "file:\\"}) {
        std::string text(length, 'x');
        text.replace(at, std::min(word.size(), length - at), word.substr(0, length - at));
        const std::string longer = text + "onmouse file:/";
        const std::string_view view = std::string_view(longer).substr(0, length);
        std::string lowered = text;
        for (char& c : lowered) c = asciiLower(c);
        for (const std::string_view sought : {"onmouse", "file:/"})
          ASSERT_EQ(findFoldedWord(view, sought), std::string_view(lowered).find(sought)) << text << " " << sought;
      }
    }
  }
}

}  // namespace
}  // namespace korvex::analysis
