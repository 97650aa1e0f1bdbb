// Reading stored pages as lines and writing them back.
#include "mirror/page_lines.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

TEST(PageLines, RewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  test::TempFolder folder;
  std::string page = folder.write("h/p.htm", "a\nb");
  ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
  auto lines = readPageLines(page);
  ASSERT_TRUE(lines.ok());
  ASSERT_TRUE(writePageLines(page, *lines).ok());
  EXPECT_EQ(folder.read("h/p.htm"), "a\r\nb\r\n");
  struct stat st{};
  ASSERT_EQ(::stat(page.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder.file("h"))) entries += entry.is_regular_file();
  EXPECT_EQ(entries, 1);
  EXPECT_TRUE(flushPages(folder.path()).ok());
}

TEST(PageLines, FailedWriteLeavesThePageWhole) {
  test::TempFolder folder;
  // The temporary name beside a 254-character name is too long for the file system.
  const std::string name = "h/" + std::string(250, 'n') + ".htm";
  std::string page = folder.write(name, "old");
  Status written = writePageLines(page, {"new"});
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error().subject, page);
  EXPECT_EQ(folder.read(name), "old");
}

}  // namespace
}  // namespace korvex::mirror
