#include "export/zip_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "common/file_io.h"
#include "common/process_runner.h"
#include "support/zip_reader.h"

namespace korvex::exports {
namespace {

namespace fs = std::filesystem;
using test::readArchive;

class ZipWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("korvex-zip-" + std::to_string(::getpid()));
    base = root / "project";
    fs::create_directories(base);
  }
  void TearDown() override { fs::remove_all(root); }
  void put(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    ASSERT_TRUE(writeFileAtomically(path.string(), text));
  }
  fs::path root;
  fs::path base;
};

TEST_F(ZipWriterTest, PacksHostFoldersWithRelativeNamesAndNothingElse) {
  const std::string page(5000, 'x');
  put(base / "www.a.org/autoname.htm", page);
  put(base / "www.a.org/docs/sub/b.htm", "<p>b</p>");
  put(base / "img.b.org/p.png", std::string("\x89PNG\0\1\2", 7));
  put(base / "host_8080/empty.txt", "");
  fs::create_directories(base / "www.a.org/emptydir");
  put(base / "site.kxp", "project file, not a host folder");
  put(base / "other.host/x.htm", "not downloaded");
  put(root / "secret.txt", "outside the project");
  fs::create_symlink(root / "secret.txt", base / "www.a.org/link.txt");
  fs::create_directory_symlink(root, base / "www.a.org/up");

  std::vector<int> seen;
  const std::string archive = (base / "site.zip").string();
  Status made = writeZipArchive(archive, base.string(), {"www.a.org", "img.b.org", "host_8080", "..", "absent"},
                                [&](int p) { seen.push_back(p); });
  ASSERT_TRUE(made) << made.error().describe();

  auto contents = readArchive(archive);
  ASSERT_TRUE(contents.opened);
  const std::map<std::string, std::string> expected = {
      {"www.a.org/", ""},          {"www.a.org/autoname.htm", page},
      {"www.a.org/docs/", ""},     {"www.a.org/docs/sub/", ""},
      {"www.a.org/docs/sub/b.htm", "<p>b</p>"},
      {"www.a.org/emptydir/", ""}, {"img.b.org/", ""},
      {"img.b.org/p.png", std::string("\x89PNG\0\1\2", 7)},
      {"host_8080/", ""},          {"host_8080/empty.txt", ""},
  };
  EXPECT_EQ(contents.files, expected);
  EXPECT_TRUE(contents.allDeflated);
  EXPECT_LT(fs::file_size(archive), page.size());  // deflate shrinks 5000 equal bytes
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);

  if (!findExecutable("unzip").empty()) {
    auto tested = runAndWait({"unzip", "-tq", archive});
    ASSERT_TRUE(tested);
    EXPECT_EQ(*tested, 0);
  }
}

TEST_F(ZipWriterTest, ReplacesAnOldArchiveAndRefusesAnEmptyOne) {
  const std::string archive = (base / "site.zip").string();
  put(base / "h/a.htm", "one");
  ASSERT_TRUE(writeZipArchive(archive, base.string(), {"h"}));
  fs::remove(base / "h/a.htm");
  put(base / "h/b.htm", "two");
  ASSERT_TRUE(writeZipArchive(archive, base.string(), {"h"}));
  EXPECT_EQ(readArchive(archive).files, (std::map<std::string, std::string>{{"h/", ""}, {"h/b.htm", "two"}}));

  Status empty = writeZipArchive(archive, base.string(), {"absent", "", "."});
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().code, ErrorCode::NotFound);
  EXPECT_EQ(readArchive(archive).files.size(), 2u);  // the old archive stays
}

TEST_F(ZipWriterTest, AnUnwritableArchivePathIsAnError) {
  put(base / "h/a.htm", "one");
  Status made = writeZipArchive((root / "no/such/folder/x.zip").string(), base.string(), {"h"});
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, ErrorCode::Io);
}

}  // namespace
}  // namespace korvex::exports
