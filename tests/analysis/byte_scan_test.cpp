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

}  // namespace
}  // namespace korvex::analysis
