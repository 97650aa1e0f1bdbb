/*
 * Tests PageTypeList, built from entries or loaded from a data file with one entry per line. It
 * keeps the entries as one bar-separated text, and contains answers true only for a whole entry.
 */
#include "analysis/page_type_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace korvex::analysis {
namespace {

TEST(PageTypeList, WholeEntriesOnly) {
  PageTypeList list(std::vector<std::string>{"htm", "php", "jsp", "cgi", "shtml"});
  // The text starts with a bar and has none after the last entry.
  EXPECT_EQ(list.text(), "|htm|php|jsp|cgi|shtml");
  // Pieces of entries are no page types: scripts, sources and shell files are not pages.
  const std::pair<const char*, bool> cases[] = {
      {"htm", true}, {"php", true}, {"jsp", true}, {"shtml", true}, {"cgi", true},
      {"ht", false}, {"js", false}, {"c", false},   {"h", false},    {"sh", false},
      {"m|p", false}, {"html", false}, {"", false}, {"|htm", false},
  };
  // Pieces of entries, such as "js" of "jsp", the empty string and texts holding a bar are all
  // rejected.
  for (const auto& [extension, page] : cases) EXPECT_EQ(list.contains(extension), page) << extension;
}

TEST(PageTypeList, LoadsTheDataFile) {
  test::TempFolder folder;
  // CR LF line ends are stripped from each entry.
  auto list = PageTypeList::load(folder.write("parser.db", "htm\r\nhtml\r\nasp\r\n"));
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list->text(), "|htm|html|asp");
  // A missing file gives an error.
  EXPECT_FALSE(PageTypeList::load(folder.file("none.db")).ok());
}

TEST(PageTypeList, TheSuppliedListKnowsTheUsualPages) {
  auto list = PageTypeList::load(std::string(testDataDir()) + "/Data/parser.db");
  ASSERT_TRUE(list.ok());
  for (const char* page : {"htm", "html", "php", "asp"}) EXPECT_TRUE(list->contains(page)) << page;
  for (const char* other : {"gif", "zip", ""}) EXPECT_FALSE(list->contains(other)) << other;
}

}  // namespace
}  // namespace korvex::analysis
