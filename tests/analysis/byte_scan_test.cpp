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

#if defined(KORVEX_SCAN_SSE2)
// Every byte of texts of 0 to 64 bytes is marked once, at its own bit; the bytes after a
// text's end never are. The copy writes the text's bytes and no more.
TEST(ByteScan, MarkBlocksAndShortCopiesCoverEveryByteOnce) {
  for (std::size_t length = 0; length <= 64; ++length) {
    std::string text(length, 'a');
    for (std::size_t i = 0; i < length; i += 3) text[i] = '#';
    const std::string longer = text + "################";
    const std::string_view view = std::string_view(longer).substr(0, length);
    std::uint64_t marks = 0, letters = 0;
    markBlocks(view, [&](__m128i block, unsigned drop, std::size_t at) {
      const std::uint64_t hashes = blockBits<'#'>(block, drop, at);
      EXPECT_EQ(marks & hashes, 0u) << length;
      marks |= hashes;
      letters |= blockBits<'a', 'b'>(block, drop, at);
    });
    std::uint64_t expected = 0;
    for (std::size_t i = 0; i < length; i += 3) expected |= std::uint64_t{1} << i;
    ASSERT_EQ(marks, expected) << length;
    ASSERT_EQ(letters, (length == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << length) - 1) & ~expected) << length;

    std::string copy(length + 8, '-');
    copyShortText(copy.data(), view);
    ASSERT_EQ(copy, text + "--------") << length;
  }
}
#endif

}  // namespace
}  // namespace korvex::analysis
