#include "export/project_export.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/file_io.h"
#include "common/process_runner.h"
#include "support/temp_folder.h"
#include "support/zip_reader.h"

namespace korvex::exports {
namespace {

namespace fs = std::filesystem;
using test::readArchive;

TEST(IsExportedPage, TakesTheExtensionBeforeItsFirstUnderscore) {
  const std::string types = "|htm|html|php|";
  // The extension runs from the dot to the first underscore and is matched, ignoring case, against
  // the '|'-separated list. "a.htm_x" gives "htm". "a._x" and "a." give an empty extension and
  // "autoname" has none, so none of those is a page.
  const std::pair<const char*, bool> cases[] = {
      {"a.htm", true},  {"A.HTM", true},  {"page.php_id=5_p=2.html", true}, {"a.htm_x", true},
      {"p.png", false}, {"style.css", false}, {"autoname", false}, {"a.", false}, {"a._x", false}};
  for (const auto& [name, page] : cases) EXPECT_EQ(isExportedPage(name, types), page) << name;
}

TEST(StartHostFolder, IsTheMirrorsFolderOfTheStartAddress) {
  EXPECT_EQ(startHostFolder("http://www.a.org/", true), "www.a.org");
  // A port's colon becomes an underscore, so host:8080 maps to the folder host_8080. A host of
  // ".." yields an empty name, which exportProject refuses.
  EXPECT_EQ(startHostFolder("http://host:8080/docs/", true), "host_8080");
  EXPECT_EQ(startHostFolder("http://../", true), "");
}

class ProjectExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mirror = folder.file("Download");
    exportRoot = folder.file("Export");
    const std::string base = "file://" + mirror + "/www.a.org";
    folder.write("Download/site.kxp", "[Project]\r\n");
    // Every link points absolutely into the mirror, the form the copy must rebase; the external
    // one must stay as written.
    folder.write("Download/www.a.org/autoname.htm",
                 "<a href=\"" + base + "/Docs/Page.htm\">p</a><img src=\"" + base + "/i.png\">\r\n"
                 "<a href=\"http://www.example.net/x\">external</a>\r\n");
    folder.write("Download/www.a.org/Docs/Page.htm", "<a href=\"" + base + "/autoname.htm\">home</a>\r\n");
    folder.write("Download/www.a.org/i.png", "png");
    folder.write("Download/www.a.org/style.css", "url(" + base + "/i.png)\r\n");
    folder.write("Download/www.a.org/_start.htm", "<a href=\"" + base + "/autoname.htm\">start</a>\r\n");
    folder.write("Download/cdn.b.org/lib.js", "other host");
    folder.write("outside.txt", "not part of the mirror");
    // This symlink sits inside the host folder but points outside the mirror, so the copy must not
    // take it along.
    fs::create_symlink(folder.file("outside.txt"), mirror + "/www.a.org/link.txt");
  }

  ExportRequest request() const {
    ExportRequest r;
    r.projectFolder = mirror;
    r.startUrl = "http://www.a.org/";
    r.autoSub = true;
    // onDisk also lists another host and an empty entry, but only the start host's folder is
    // exported.
    r.onDisk = {"http://www.a.org/", "http://www.a.org/Docs/Page.htm", "http://www.a.org/i.png",
                "http://www.a.org/style.css", "http://cdn.b.org/lib.js", ""};
    r.exportRoot = exportRoot;
    r.pageTypeList = "|htm|html|";
    return r;
  }

  test::TempFolder folder;
  std::string mirror;
  std::string exportRoot;
};

TEST_F(ProjectExportTest, CopiesRebasesAndPacksTheStartSite) {
  std::vector<int> progress;
  ExportRequest r = request();
  r.progress = [&](int p) { progress.push_back(p); };
  auto outcome = exportProject(r);
  ASSERT_TRUE(outcome) << outcome.error().describe();
  EXPECT_EQ(outcome->hostFolderName, "www.a.org");
  EXPECT_EQ(outcome->copyFolder, exportRoot + "/www.a.org");
  EXPECT_EQ(outcome->archivePath, exportRoot + "/www.a.org.zip");
  EXPECT_EQ(outcome->copyFailure, "");
  EXPECT_EQ(outcome->rebasedPages, 2);

  const std::string base = "file://" + mirror + "/www.a.org";
  // Links into the mirror become relative to the page's own folder: from Docs/Page.htm the home
  // page is ../autoname.htm, and from the top folder the page is Docs/Page.htm.
  const std::map<std::string, std::string> pages = {
      {"www.a.org/autoname.htm",
       "<a href=\"Docs/Page.htm\">p</a><img src=\"i.png\">\r\n<a href=\"http://www.example.net/x\">external</a>\r\n"},
      {"www.a.org/Docs/Page.htm", "<a href=\"../autoname.htm\">home</a>\r\n"},
      {"www.a.org/_start.htm", "<a href=\"autoname.htm\">start</a>\r\n"},
      {"www.a.org/style.css", "url(" + base + "/i.png)\r\n"},  // not a page: left alone
      {"www.a.org/i.png", "png"},
  };
  for (const auto& [name, text] : pages) EXPECT_EQ(folder.read("Export/" + name), text) << name;
  // Neither the outward symlink nor the other host's folder reaches the copy.
  EXPECT_FALSE(fs::exists(exportRoot + "/www.a.org/link.txt"));
  EXPECT_FALSE(fs::exists(exportRoot + "/cdn.b.org"));
  // The mirror itself keeps its absolute links.
  EXPECT_NE(folder.read("Download/www.a.org/Docs/Page.htm").find(base), std::string::npos);

  auto archive = readArchive(outcome->archivePath);
  ASSERT_TRUE(archive.opened);
  // Each folder is stored as its own entry, with a trailing slash and no content, beside the
  // copied files.
  std::map<std::string, std::string> expected = {{"www.a.org/", ""}, {"www.a.org/Docs/", ""}};
  for (const auto& [name, text] : pages) expected[name] = text;
  EXPECT_EQ(archive.files, expected);
  // When the system unzip is installed, it also tests the archive; without it this part is
  // skipped.
  if (!findExecutable("unzip").empty()) {
    auto tested = runAndWait({"unzip", "-tq", outcome->archivePath});
    ASSERT_TRUE(tested);
    EXPECT_EQ(*tested, 0);
  }
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 100);
}

TEST_F(ProjectExportTest, ExportingAgainUpdatesTheCopyAndTheArchive) {
  ASSERT_TRUE(exportProject(request()));
  // new.htm is written to the mirror but not added to onDisk, yet it reaches both the copy and the
  // archive, so the second export takes the folder as it is now.
  folder.write("Download/www.a.org/new.htm", "new\r\n");
  auto again = exportProject(request());
  ASSERT_TRUE(again);
  EXPECT_EQ(folder.read("Export/www.a.org/new.htm"), "new\r\n");
  EXPECT_EQ(folder.read("Export/www.a.org/Docs/Page.htm"), "<a href=\"../autoname.htm\">home</a>\r\n");
  EXPECT_EQ(readArchive(again->archivePath).files.count("www.a.org/new.htm"), 1u);
}

TEST_F(ProjectExportTest, AStartSiteWithoutFolderIsRefused) {
  ExportRequest r = request();
  // A host that was never downloaded has no folder, so the result is NotFound; the ".." host below
  // gives Refused.
  r.startUrl = "http://never.downloaded/";
  auto outcome = exportProject(r);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, ErrorCode::NotFound);
  r.startUrl = "http://../";
  outcome = exportProject(r);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, ErrorCode::Refused);
  EXPECT_FALSE(fs::exists(exportRoot + "/www.a.org.zip"));
}

TEST_F(ProjectExportTest, ACancelledExportLeavesNoCopyAndNoArchive) {
  // How often a whole export asks: files copied, pages rebased, files packed.
  int asked = 0;
  ExportRequest counting = request();
  // The counting run writes to its own root, so the export root stays empty for the runs that
  // follow.
  counting.exportRoot = folder.file("Counted");
  counting.stop = [&] { return ++asked, false; };
  ASSERT_TRUE(exportProject(counting));
  ASSERT_GT(asked, 4);

  // The last question comes when the archive is complete: too late to stop it.
  for (const int stopAt : {1, asked / 3, asked * 2 / 3, asked - 1}) {
    SCOPED_TRACE("stop at call " + std::to_string(stopAt));
    int calls = 0;
    ExportRequest r = request();
    r.stop = [&] { return ++calls >= stopAt; };
    auto outcome = exportProject(r);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error().code, ErrorCode::Cancelled);
    EXPECT_FALSE(fs::exists(exportRoot + "/www.a.org"));
    EXPECT_FALSE(fs::exists(exportRoot + "/www.a.org.zip"));
    // Besides the host copy and archive, no partial or temporary file may remain in the export
    // root.
    EXPECT_TRUE(fs::is_empty(exportRoot));
  }
}

TEST_F(ProjectExportTest, ACancelledUpdateKeepsTheEarlierCopyAndArchiveAndSaysSo) {
  ASSERT_TRUE(exportProject(request()));
  const std::string archive = exportRoot + "/www.a.org.zip";
  const auto earlierArchive = readWholeFile(archive);
  ASSERT_TRUE(earlierArchive);
  // Stopped at its last question before the new archive is complete.
  int asked = 0;
  ExportRequest counting = request();
  counting.exportRoot = folder.file("Counted");
  counting.stop = [&] { return ++asked, false; };
  ASSERT_TRUE(exportProject(counting));
  int calls = 0;
  ExportRequest r = request();
  r.stop = [&] { return ++calls >= asked - 1; };
  auto outcome = exportProject(r);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error().code, ErrorCode::Cancelled);
  // The message must say the earlier copy is kept, and the archive is compared byte for byte with
  // the one read before the update.
  EXPECT_NE(outcome.error().message.find("earlier copy"), std::string::npos) << outcome.error().message;
  EXPECT_TRUE(fs::exists(exportRoot + "/www.a.org/autoname.htm"));
  EXPECT_EQ(*readWholeFile(archive), *earlierArchive);
}

}  // namespace
}  // namespace korvex::exports
