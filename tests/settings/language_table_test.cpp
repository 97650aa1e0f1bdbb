// Loading and lookup of the language table from small language files.
#include "settings/language_table.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace korvex::settings {
namespace {

// Each test gets its own folder and a table that starts empty.
class LanguageTableTest : public ::testing::Test {
 protected:
  // Writes the text under `name` in the folder and returns the full path.
  std::string write(const std::string& name, const std::string& text) { return m_dir.write(name, text); }
  // A file with one section holding `count` entries "<prefix><n>".
  std::string sectionOf(int count, const std::string& prefix) {
    // sectionOf(3, "kept") writes kept.lng with entries 0 to 2 holding "kept0", "kept1" and
    // "kept2".
    std::string text = "[form_main]\r\n";
    for (int i = 0; i < count; ++i) text += std::to_string(i) + "#" + prefix + std::to_string(i) + "\r\n";
    return write(prefix + ".lng", text);
  }
  test::TempFolder m_dir;
  LanguageTable table;
};

// Lines are numbered by their position after the header; the number before '#' is dropped. "5#a#b"
// is the fifth line, so it becomes entry 4 with text "a#b". A line without '#' is kept whole. Text
// before the first header is ignored. LF, lone CR and a missing final break all end a line.
TEST_F(LanguageTableTest, SectionsByOrderAndTextAfterTheFirstHash) {
  std::string path = write("t.lng",
                           "before any header\r\n"
                           "[one]\r\n"
                           "[not a header]\r\n"  // directly after a header: entry 0
                           "1#plain\r\n"
                           "no hash at all\r\n"
                           "\r\n"                // an empty entry still counts
                           "5#a#b\r\n"
                           "[two] anything\n"
                           "0#second\r"
                           "1#last");
  ASSERT_TRUE(table.loadLanguageFile(path));
  struct Case {
    int section, index;
    const char* expected;
  } cases[] = {
      {1, 0, "[not a header]"}, {1, 1, "plain"}, {1, 2, "no hash at all"}, {1, 3, ""}, {1, 4, "a#b"},
      {2, 0, "second"},         {2, 1, "last"},  {3, 0, ""},               {0, 0, ""}, {21, 0, ""},
      {1, 300, ""},             {1, -1, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(table.entry(c.section, c.index), c.expected) << c.section << ":" << c.index;
}

TEST_F(LanguageTableTest, HeaderAsLastLineStartsAnEmptySection) {
  // The trailing header still creates section 2, which holds nothing, so entry(2, 0) is empty.
  ASSERT_TRUE(table.loadLanguageFile(write("t.lng", "[a]\r\n0#x\r\n[b]\r\n")));
  EXPECT_EQ(table.entry(1, 0), "x");
  EXPECT_EQ(table.entry(2, 0), "");
}

// Clearing empties only entries below 200, so 100 to 199 become empty while 200 to 249 keep the
// first file's text. A load changes only the indices its lines reach.
TEST_F(LanguageTableTest, ClearKeepsEntriesFrom200AndLoadingOverwritesOnlyWhatItReaches) {
  ASSERT_TRUE(table.loadLanguageFile(sectionOf(250, "first")));
  table.clearLanguageTable();
  ASSERT_TRUE(table.loadLanguageFile(sectionOf(100, "second")));
  EXPECT_EQ(table.entry(1, 99), "second99");
  EXPECT_EQ(table.entry(1, 100), "");
  EXPECT_EQ(table.entry(1, 199), "");
  EXPECT_EQ(table.entry(1, 200), "first200");
  EXPECT_EQ(table.entry(1, 249), "first249");

  // Without clearing, entries the second file does not reach keep the first file's texts.
  ASSERT_TRUE(table.loadLanguageFile(sectionOf(50, "third")));
  EXPECT_EQ(table.entry(1, 49), "third49");
  EXPECT_EQ(table.entry(1, 50), "second50");
  // findEntry searches only the given index range and returns -1 when the text is not found there;
  // "first200" lies outside 0 to 199.
  EXPECT_EQ(table.findEntry(1, "second50", 0, 199), 50);
  EXPECT_EQ(table.findEntry(1, "first200", 0, 199), -1);
}

TEST_F(LanguageTableTest, EntriesBeyondTheTableAreIgnored) {
  // Lines past index 299 are dropped without failing the load.
  ASSERT_TRUE(table.loadLanguageFile(sectionOf(320, "long")));
  EXPECT_EQ(table.entry(1, 299), "long299");
  std::string many;
  // 22 sections are written; the load still succeeds, and section 20 reads correctly.
  for (int s = 1; s <= 22; ++s) many += "[s]\r\n0#" + std::to_string(s) + "\r\n";
  ASSERT_TRUE(table.loadLanguageFile(write("many.lng", many)));
  EXPECT_EQ(table.entry(20, 0), "20");
}

// The error names the missing path, and the table keeps what the earlier load put there.
TEST_F(LanguageTableTest, MissingFileIsAnErrorAndLeavesTheTable) {
  ASSERT_TRUE(table.loadLanguageFile(sectionOf(3, "kept")));
  auto status = table.loadLanguageFile(m_dir.file("absent.lng"));
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().subject, m_dir.file("absent.lng"));
  EXPECT_EQ(table.entry(1, 2), "kept2");
}

TEST(LanguageFilePath, ByLanguageName) {
  ProgramPaths paths;
  paths.dataDir = "/usr/share/korvex";
  EXPECT_EQ(languageFilePath(paths, "russian"), "/usr/share/korvex/Language/rus.lng");
  EXPECT_EQ(languageFilePath(paths, "english"), "/usr/share/korvex/Language/eng.lng");
  EXPECT_EQ(languageFilePath(paths, "german"), "/usr/share/korvex/Language/grm.lng");
  // Names map to three-letter files under dataDir/Language. An empty name falls back to English.
  EXPECT_EQ(languageFilePath(paths, ""), "/usr/share/korvex/Language/eng.lng");
}

}  // namespace
}  // namespace korvex::settings
