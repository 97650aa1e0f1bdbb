/*
 * Checks writeZipArchive, which packs chosen host folders under a base folder into one deflated
 * ZIP, with entries named relative to the base. It reports percent progress and can be stopped
 * through a stop callback. Each fixture run gets a temporary root named after the process id, with
 * the base folder inside it, so files outside the base can be set up; put creates a file's folders
 * before writing it. The stop test counts every question of a full packing, then stops at calls
 * spread across it, with and without an older archive in place.
 */
#include "export/zip_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>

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
  // ASSERT_TRUE inside a helper returns only from put; the calling test goes on.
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
  // Binary content with a NUL is built with an explicit length, so the std::string keeps all 7
  // bytes.
  put(base / "img.b.org/p.png", std::string("\x89PNG\0\1\2", 7));
  put(base / "host_8080/empty.txt", "");
  // An empty folder must still be stored as an entry.
  fs::create_directories(base / "www.a.org/emptydir");
  put(base / "site.kxp", "project file, not a host folder");
  put(base / "other.host/x.htm", "not downloaded");
  put(root / "secret.txt", "outside the project");
  // Two symlinks from inside a host folder, one to a file and one to a folder outside the base;
  // neither may be packed, and the folder link leads back to the root that holds the base.
  fs::create_symlink(root / "secret.txt", base / "www.a.org/link.txt");
  fs::create_directory_symlink(root, base / "www.a.org/up");

  std::vector<int> seen;
  const std::string archive = (base / "site.zip").string();
  // ".." and a folder that does not exist are skipped rather than failing the whole archive.
  // site.kxp and the unlisted other.host are not packed.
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
  // The second run writes the archive anew, so a.htm, deleted in between, is gone from it.
  ASSERT_TRUE(writeZipArchive(archive, base.string(), {"h"}));
  EXPECT_EQ(readArchive(archive).files, (std::map<std::string, std::string>{{"h/", ""}, {"h/b.htm", "two"}}));

  // None of these names gives a folder to pack, since "" and "." are not taken as the base itself.
  // The result is NotFound and the old archive is left in place.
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

// Collects the names of the folder's direct entries, so a leftover temporary file beside the
// archive shows up as a difference.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(ZipWriterTest, AStopAtAnyFileLeavesNoArchiveAndKeepsAnOldOne) {
  // Twelve 3000-byte pages, each of a different letter, and six images in a nested folder give
  // enough entries for many questions.
  for (int i = 0; i < 12; ++i) put(base / "www.a.org" / ("p" + std::to_string(i) + ".htm"), std::string(3000, 'a' + i));
  for (int i = 0; i < 6; ++i) put(base / "img.b.org/d" / ("i" + std::to_string(i) + ".png"), std::string(500, 'p'));
  const std::string archive = (base / "site.zip").string();
  const std::vector<std::string> folders = {"www.a.org", "img.b.org"};

  // How often a whole packing asks: reading the folders, adding the entries, writing.
  int asked = 0;
  ASSERT_TRUE(writeZipArchive(archive, base.string(), folders, {}, [&] { return ++asked, false; }));
  ASSERT_GT(asked, 4);
  fs::remove(archive);
  const std::set<std::string> before = namesIn(base);

  // The last question comes when the archive is complete: too late to stop it.
  for (const int stopAt : {1, asked / 4, asked / 2, asked * 3 / 4, asked - 1}) {
    // Each stop point runs twice; the second time a file already sits at the archive path and must
    // survive unchanged.
    for (const bool oldArchive : {false, true}) {
      SCOPED_TRACE("stop at call " + std::to_string(stopAt) + (oldArchive ? " over an old archive" : ""));
      if (oldArchive) put(archive, "old archive");
      int calls = 0;
      Status made = writeZipArchive(archive, base.string(), folders, {}, [&] { return ++calls >= stopAt; });
      ASSERT_FALSE(made);
      EXPECT_EQ(made.error().code, ErrorCode::Cancelled);
      EXPECT_EQ(calls, stopAt);  // it ended at the first true answer
      if (oldArchive) {
        EXPECT_EQ(*readWholeFile(archive), "old archive");
        // The file is removed so the next round starts without an archive.
        fs::remove(archive);
      }
      EXPECT_FALSE(fs::exists(archive));
      EXPECT_EQ(namesIn(base), before);  // no temporary file left beside it
    }
  }

  // A stop asked from the progress of the write itself: once the first file is packed.
  bool stop = false;
  // stop turns true once a progress report above 0 arrives, and the next question then ends the
  // write as Cancelled.
  Status made = writeZipArchive(
      archive, base.string(), folders, [&](int percent) { stop = stop || percent > 0; }, [&] { return stop; });
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().code, ErrorCode::Cancelled);
  EXPECT_TRUE(stop);
  EXPECT_EQ(namesIn(base), before);
}

}  // namespace
}  // namespace korvex::exports
