/*
 * Checks the found-links export. foundLinksCompanion derives the list's path by swapping the
 * project file's extension. exportFoundLinks reads the project's .dat state file, writes every
 * [Turn] line's address to that companion and returns its path. Each fixture test works in its own
 * temporary folder, named after the process id, and TearDown deletes it with everything inside.
 */
#include "export/found_links.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/file_io.h"

namespace korvex::exports {
namespace {

namespace fs = std::filesystem;

class FoundLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("korvex-links-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    project = (folder / "site.kxp").string();
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
  std::string project;
};

TEST(FoundLinksCompanion, ReplacesTheExtensionAfterTheLastDot) {
  const std::tuple<const char*, const char*> cases[] = {
      {"/p/site.kxp", "/p/site.txt"},
      {"/p/my.site.kxp", "/p/my.site.txt"},
      {"/p/site.k", "/p/site.txt"},
      {"/p.d/site", "/p.d/site.txt"},
      {"/p/site.", "/p/site.txt"},
  };
  // A dot in a folder name does not count: "/p.d/site" has no extension in its last part, so
  // ".txt" is appended. A trailing dot leaves an empty extension, which is replaced the same way.
  for (const auto& [path, expected] : cases) EXPECT_EQ(foundLinksCompanion(path, "txt"), expected) << path;
}

TEST_F(FoundLinksTest, ListsTheQueueInOrderDoneOrNot) {
  // The [Turn INF] entries carry different values, yet every [Turn] line is listed. Only the text
  // after the first '=' is kept, whatever key precedes it, so "b=c.htm" keeps its second '='. A
  // line with no '=' is copied whole.
  const std::string state =
      "[OnDisk]\r\nKol URLs=1\r\nurl1=http://h/\r\n"
      "[Turn INF]\r\nRazm=4\r\n\xB9" "1=#\r\n\xB9" "2=.\r\n\xB9" "3=-\r\n\xB9" "4=\r\n"
      "[Turn]\r\n\xB9" "1=http://h/\r\nN2=http://h/a.htm?x=1\r\n\xB9" "3=http://h/b=c.htm\r\nno-equals-line\r\n"
      "[Byte In]\r\nByte=12\r\n[Replace files]\r\nRazm=0\r\n";
  ASSERT_TRUE(writeFileAtomically((folder / "site.dat").string(), state));
  // An existing list is overwritten, not appended to.
  ASSERT_TRUE(writeFileAtomically((folder / "site.txt").string(), "old contents\r\n"));
  auto written = exportFoundLinks(project);
  ASSERT_TRUE(written) << written.error().describe();
  EXPECT_EQ(*written, (folder / "site.txt").string());
  EXPECT_EQ(*readWholeFile(*written), "http://h/\r\nhttp://h/a.htm?x=1\r\nhttp://h/b=c.htm\r\nno-equals-line\r\n");
}

TEST_F(FoundLinksTest, EmptyQueueGivesAnEmptyFileAndAFileWithoutEndIsReadToItsEnd) {
  // The second case has bare LF line ends and no final newline, yet the list ends every address
  // with CRLF. The third has no [Turn] section at all and gives an empty list rather than an
  // error.
  const std::pair<const char*, const char*> cases[] = {
      {"[OnDisk]\r\nKol URLs=0\r\n[Turn INF]\r\nRazm=0\r\n[Turn]\r\n[Byte In]\r\nByte=0\r\n", ""},
      {"[Turn]\nN1=http://h/x\nN2=http://h/y", "http://h/x\r\nhttp://h/y\r\n"},
      {"no queue at all\r\n", ""},
  };
  for (const auto& [state, expected] : cases) {
    ASSERT_TRUE(writeFileAtomically((folder / "site.dat").string(), state));
    auto written = exportFoundLinks(project);
    ASSERT_TRUE(written);
    EXPECT_EQ(*readWholeFile(*written), expected) << state;
  }
}

TEST_F(FoundLinksTest, MissingStateFileWritesNothing) {
  auto written = exportFoundLinks(project);
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().code, ErrorCode::Io);
  EXPECT_FALSE(fs::exists(folder / "site.txt"));
}

}  // namespace
}  // namespace korvex::exports
