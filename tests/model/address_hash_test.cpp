#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/text.h"
#include "model/address_index.h"

namespace korvex::model {
namespace {

// The lowered index is searched with the hash of an already lower-cased text and filled
// with the lowered hash of the entries: the two must agree for every byte and length.
TEST(AddressHash, LoweredHashIsTheHashOfTheLowerCasedText) {
  std::mt19937 random(42);
  for (std::size_t length = 0; length < 40; ++length) {
    for (int round = 0; round < 50; ++round) {
      std::string text(length, '\0');
      for (char& c : text) c = static_cast<char>(random() & 0xff);
      ASSERT_EQ(hashTextLowered(text), hashText(toLowerAscii(text))) << "length " << length;
    }
  }
  std::string every;
  for (int c = 0; c < 256; ++c) every.push_back(static_cast<char>(c));
  EXPECT_EQ(hashTextLowered(every), hashText(toLowerAscii(every)));
  EXPECT_NE(hashText("http://h/A"), hashText("http://h/a"));
  EXPECT_NE(hashText("abc"), hashText(std::string("abc\0", 4)));  // trailing zero bytes count
}

}  // namespace
}  // namespace korvex::model
