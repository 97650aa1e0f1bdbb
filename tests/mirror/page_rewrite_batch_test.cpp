// Rewriting pages a batch at a time: nothing changes before the commit, everything after.
#include "mirror/page_rewrite_batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

int regularFiles(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) count += entry.is_regular_file();
  return count;
}

TEST(PageRewriteBatch, PagesChangeAtTheCommitAndKeepTheirPermissions) {
  test::TempFolder folder;
  std::string a = folder.write("h/a.htm", "old a");
  std::string b = folder.write("h/b.htm", "old b");
  std::string c = folder.write("h/c.htm", "old c");
  ASSERT_EQ(::chmod(a.c_str(), 0640), 0);
  PageRewriteBatch batch(folder.path(), 2);
  ASSERT_TRUE(batch.replace(a, "new a").ok());
  ASSERT_TRUE(batch.replace(b, "new b").ok());
  EXPECT_EQ(folder.read("h/a.htm"), "old a");  // staged only
  ASSERT_TRUE(batch.replace(c, "new c").ok());  // the full batch went in place first
  EXPECT_EQ(folder.read("h/a.htm"), "new a");
  EXPECT_EQ(folder.read("h/b.htm"), "new b");
  EXPECT_EQ(folder.read("h/c.htm"), "old c");
  ASSERT_TRUE(batch.commit().ok());
  EXPECT_EQ(folder.read("h/c.htm"), "new c");
  EXPECT_EQ(regularFiles(folder.file("h")), 3);  // no temporary file left
  struct stat st{};
  ASSERT_EQ(::stat(a.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(PageRewriteBatch, OnePageTwiceInABatchEndsWithTheLaterText) {
  test::TempFolder folder;
  std::string page = folder.write("h/p.htm", "old");
  PageRewriteBatch batch(folder.path());
  ASSERT_TRUE(batch.replace(page, "first").ok());
  ASSERT_TRUE(batch.replace(page, "second").ok());
  ASSERT_TRUE(batch.commit().ok());
  EXPECT_EQ(folder.read("h/p.htm"), "second");
  EXPECT_EQ(regularFiles(folder.file("h")), 1);
}

TEST(PageRewriteBatch, AFailedPageLeavesItWholeAndTheOthersStillGoInPlace) {
  test::TempFolder folder;
  std::string good = folder.write("h/good.htm", "old");
  // The temporary name beside a 254-character name is too long for the file system.
  const std::string longName = "h/" + std::string(250, 'n') + ".htm";
  std::string bad = folder.write(longName, "old");
  {
    PageRewriteBatch batch(folder.path());
    ASSERT_TRUE(batch.replace(good, "new").ok());
    Status failed = batch.replace(bad, "new");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().subject, bad);
  }  // the destructor commits what was staged
  EXPECT_EQ(folder.read("h/good.htm"), "new");
  EXPECT_EQ(folder.read(longName), "old");
  EXPECT_EQ(regularFiles(folder.file("h")), 2);
}

}  // namespace
}  // namespace korvex::mirror
