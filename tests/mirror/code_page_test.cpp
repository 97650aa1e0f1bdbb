// The code page table, the offered choice and line conversion through iconv.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/file_io.h"
#include "mirror/code_page_converter.h"
#include "mirror/code_page_table.h"
#include "support/test_paths.h"

namespace korvex::mirror {
namespace {

// The parser splits each line at its first space. The text before that space is the number and the
// rest is the name, with any double spaces inside it kept. A line without a space gives an empty
// number and the whole line as its name. The third line ends in a bare "\n" and still parses, so
// both CRLF and LF end a line.
TEST(CodePageTable, ParsesNumberBeforeFirstSpaceAndNameAfter) {
  auto table = CodePageTable::parse("1251 Cyrillic (Windows)\r\nno-space-line\r\n866 DOS  866\n");
  ASSERT_EQ(table.pairs().size(), 3u);
  EXPECT_EQ(table.pairs()[0].number, "1251");
  EXPECT_EQ(table.pairs()[0].name, "Cyrillic (Windows)");
  EXPECT_EQ(table.pairs()[1].number, "");
  EXPECT_EQ(table.pairs()[1].name, "no-space-line");
  EXPECT_EQ(table.pairs()[2].name, "DOS  866");
}

// 1005 lines go in, so the equality holds only if the table stops at kCodePageTableCapacity and
// that capacity is at most 1005.
TEST(CodePageTable, KeepsAtMostCapacityPairs) {
  std::string text;
  for (int i = 0; i < 1005; ++i) text += std::to_string(i + 1) + " page\r\n";
  EXPECT_EQ(CodePageTable::parse(text).pairs().size(), kCodePageTableCapacity);
}

// The message names the exact path passed to load, so this comparison fixes both the wording and
// the path.
TEST(CodePageTable, MissingFileNamesItsPath) {
  auto table = CodePageTable::load("/nonexistent/Data/code_pages.db");
  ASSERT_FALSE(table.ok());
  EXPECT_EQ(table.error().message,
            "File not found: /nonexistent/Data/code_pages.db. Please reinstall the program.");
}

// Every name in the supplied table must lead back through CodePageOfChoice to a number that
// canConvertCodePage accepts. The lower bound of ten keeps a nearly empty file from passing
// trivially.
TEST(CodePageTable, SuppliedFileNamesOnlyConvertibleCodePages) {
  auto table = CodePageTable::load(std::string(testDataDir()) + "/Data/code_pages.db");
  ASSERT_TRUE(table.ok()) << table.error().describe();
  ASSERT_GE(table->pairs().size(), 10u);
  for (const auto& pair : table->pairs()) {
    auto number = CodePageOfChoice(*table, pair.name);
    ASSERT_TRUE(number.has_value()) << pair.name;
    EXPECT_TRUE(canConvertCodePage(*number)) << pair.number << " " << pair.name;
  }
}

// The choices follow the order of the installed list, not the table. "866" comes first, so "DOS"
// leads, then both names for 1251 in table order. 1255 is installed but unnamed, so it is offered
// by its number. Pairs whose number is not numeric, is missing, or is not installed (99999) are
// left out.
TEST(CodePageChoices, NamesInstalledPagesAndOffersUnnamedOnesByNumber) {
  auto table = CodePageTable::parse(
      "1251 Cyrillic\r\n"
      "1251 Cyrillic again\r\n"
      "866 DOS\r\n"
      "abc Broken number\r\n"
      "Without space\r\n"
      "99999 Not installed\r\n");
  std::vector<std::string> installed = {"866", "1251", "1255"};
  std::vector<std::string> expected = {"DOS", "Cyrillic", "Cyrillic again", "1255"};
  EXPECT_EQ(CodePageChoices(table, installed), expected);
}

// A name match wins and the first pair with that name is taken, so "Cyrillic" gives 1251, not
// 20866. An all-digit entry such as "1255" gives its number although no pair names it. "-5" and
// names whose pair has a broken or empty number give nothing.
TEST(CodePageChoices, ChosenEntryGivesItsNumber) {
  auto table = CodePageTable::parse("1251 Cyrillic\r\n20866 Cyrillic\r\nabc Broken\r\nWithout\r\n");
  struct Case {
    const char* entry;
    std::optional<int> number;
  };
  const Case cases[] = {
      {"Cyrillic", 1251},  // the first pair with that name
      {"1255", 1255},      // an unnamed page offered by its number
      {"Broken", std::nullopt},
      {"Without", std::nullopt},
      {"Unknown", std::nullopt},
      {"-5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(CodePageOfChoice(table, c.entry), c.number) << c.entry;
}

// The order is checked with std::stoi, so it must be numeric: "866" must come before "1251", which
// a plain string sort would put first. "1200" must not appear.
TEST(InstalledCodePages, HoldsTheUsualPagesAscendingAndNoUtf16) {
  auto installed = InstalledCodePages();
  for (const char* usual : {"866", "1251", "1252", "20866", "28595", "65001"})
    EXPECT_NE(std::find(installed.begin(), installed.end(), usual), installed.end()) << usual;
  EXPECT_EQ(std::find(installed.begin(), installed.end(), "1200"), installed.end());
  EXPECT_TRUE(std::is_sorted(installed.begin(), installed.end(),
                             [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }));
}

// Each case opens its own converter for one source and target pair. The cases cover single-byte to
// UTF-8 and back, single-byte to single-byte, an identical pair that must pass tags through,
// characters the target cannot hold, and an empty line.
TEST(CodePageConverter, ConvertsBetweenCodePages) {
  const std::string privetCp1251 = "\xEF\xF0\xE8\xE2\xE5\xF2";  // "привет"
  const std::string privetUtf8 = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  const std::string privetKoi8 = "\xD0\xD2\xC9\xD7\xC5\xD4";
  const std::string privetCp866 = "\xAF\xE0\xA8\xA2\xA5\xE2";
  struct Case {
    int source;
    int target;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {1251, 65001, privetCp1251, privetUtf8},
      {65001, 1251, privetUtf8, privetCp1251},
      {1251, 20866, privetCp1251, privetKoi8},
      {20866, 866, privetKoi8, privetCp866},
      {1251, 1251, "<p>" + privetCp1251 + "</p>", "<p>" + privetCp1251 + "</p>"},
      // Cyrillic has no place in Western text: the default character stands in.
      {1251, 1252, "a" + privetCp1251.substr(0, 2) + "b", "a??b"},
      // A broken UTF-8 byte decodes to U+FFFD, which Cyrillic cannot hold either.
      {65001, 1251, "a\xFF" "b", "a?b"},
      {65001, 65001, "a\xC3", "a\xEF\xBF\xBD"},
      {1251, 65001, "", ""},
  };
  // In the 65001 to 65001 case, "a\xC3" ends in a lone lead byte and comes out as "a" followed by
  // EF BF BD, the UTF-8 form of U+FFFD. So an identical pair still rewrites invalid input rather
  // than copying it.
  for (const auto& c : cases) {
    auto converter = CodePageConverter::open(c.source, c.target);
    ASSERT_TRUE(converter.ok()) << c.source << " -> " << c.target;
    EXPECT_EQ(converter->convert(c.in), c.out) << c.source << " -> " << c.target;
  }
}

// open must already fail for an unknown number and report ErrorCode::Unsupported.
TEST(CodePageConverter, UnknownCodePageIsRefused) {
  auto converter = CodePageConverter::open(1251, 4242);
  ASSERT_FALSE(converter.ok());
  EXPECT_EQ(converter.error().code, ErrorCode::Unsupported);
}

}  // namespace
}  // namespace korvex::mirror
