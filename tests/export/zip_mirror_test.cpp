/*
 * Checks the ZIP of a whole mirror. mirrorHostFolders turns the list of downloaded addresses into
 * host folder names, and zipReplaceQuestion builds the question shown before an existing archive
 * is replaced. zipMirror packs those folders into a ZIP named after the project file. It takes a
 * callback that receives the project folder and answers whether to replace an archive already
 * there.
 */
#include "export/zip_mirror.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/zip_reader.h"

namespace korvex::exports {
namespace {

using test::readArchive;

TEST(MirrorHostFolders, NamesEachHostFolderOnceInOrder) {
  const std::vector<std::string> onDisk = {
      "http://www.a.org/",      "http://img.b.org/p.png", "HTTP://www.a.org/x.htm", "http://host:8080/a.htm",
      "",                       "http://../etc/passwd",   "http:///x",              "http://c.org",
      "Http://d.org/y",         "https://e.org/z",        "http://host:8080/b.htm"};
  // An https document lies in its host's folder like an http one.
  const std::vector<std::string> expected = {"www.a.org", "img.b.org", "host_8080", "c.org", "Http_", "e.org"};
  EXPECT_EQ(mirrorHostFolders(onDisk), expected);

  std::vector<std::string> many;
  // 1005 distinct hosts exceed the cap, so the list is cut to kMaxArchivedHosts.
  for (int i = 0; i < 1005; ++i) many.push_back("http://h" + std::to_string(i) + "/");
  EXPECT_EQ(mirrorHostFolders(many).size(), kMaxArchivedHosts);
}

TEST(ZipMirror, ReplaceQuestionNamesTheProjectFolder) {
  TextLookup text = [](int s, int e) { return "<" + std::to_string(s) + ":" + std::to_string(e) + ">"; };
  // The lookup returns "<section:entry>", so the expected text shows which two entries surround
  // the folder, and that the folder gets a trailing slash.
  EXPECT_EQ(zipReplaceQuestion(text, "/p/Download"), "<1:171> /p/Download/ <1:172>");
}

TEST(ZipMirror, PacksEveryDownloadedHostAndAsksBeforeReplacing) {
  test::TempFolder folder;
  const std::string project = folder.file("site.kxp");
  folder.write("site.kxp", "[Project]\r\n");
  folder.write("www.a.org/autoname.htm", "<p>a</p>");
  folder.write("img.b.org/p.png", "png");
  folder.write("host_8080/a.htm", "port");
  // This host folder is not in onDisk and must stay out of the archive, as must site.kxp.
  folder.write("not.downloaded/x.htm", "x");
  const std::vector<std::string> onDisk = {"http://www.a.org/", "http://img.b.org/p.png", "http://host:8080/a.htm"};

  int asked = 0;
  std::string askedFolder;
  auto answer = [&](bool yes) {
    return [&, yes](const std::string& projectFolder) {
      ++asked;
      askedFolder = projectFolder;
      return yes;
    };
  };
  auto made = zipMirror(project, onDisk, answer(true));
  ASSERT_TRUE(made) << made.error().describe();
  EXPECT_TRUE(made->made);
  EXPECT_EQ(asked, 0);  // no archive yet, no question
  EXPECT_EQ(made->archivePath, folder.file("site.zip"));
  EXPECT_EQ(made->projectFolder, folder.path());
  const std::map<std::string, std::string> expected = {
      {"www.a.org/", ""}, {"www.a.org/autoname.htm", "<p>a</p>"}, {"img.b.org/", ""},
      {"img.b.org/p.png", "png"}, {"host_8080/", ""}, {"host_8080/a.htm", "port"}};
  EXPECT_EQ(readArchive(made->archivePath).files, expected);

  // A file already at the archive path triggers the question. No leaves it untouched, and an empty
  // callback also keeps it, without asking.
  folder.write("site.zip", "old archive");
  auto kept = zipMirror(project, onDisk, answer(false));
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->made);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(askedFolder, folder.path());
  EXPECT_EQ(folder.read("site.zip"), "old archive");
  auto keptWithoutQuestion = zipMirror(project, onDisk, {});
  ASSERT_TRUE(keptWithoutQuestion);
  EXPECT_FALSE(keptWithoutQuestion->made);

  auto replaced = zipMirror(project, onDisk, answer(true));
  ASSERT_TRUE(replaced && replaced->made);
  EXPECT_EQ(readArchive(replaced->archivePath).files, expected);
}

}  // namespace
}  // namespace korvex::exports
