// korvex-cli localize, check, recode and codepages, run as a user would run them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "support/link_checker.h"
#include "support/mirror_site.h"
#include "support/cli_runner.h"
#include "support/temp_folder.h"

namespace {

using korvex::test::runCli;

// A crawl state whose downloaded addresses are `onDisk`, each also done in the queue.
std::string crawlState(const std::vector<std::string>& onDisk) {
  std::string text = "[OnDisk]\r\nKol URLs=" + std::to_string(onDisk.size()) + "\r\n";
  for (std::size_t i = 0; i < onDisk.size(); ++i) text += "url" + std::to_string(i + 1) + "=" + onDisk[i] + "\r\n";
  text += "[Turn INF]\r\nRazm=" + std::to_string(onDisk.size()) + "\r\n";
  for (std::size_t i = 0; i < onDisk.size(); ++i) text += "N" + std::to_string(i + 1) + "=#\r\n";
  text += "[Turn]\r\n";
  for (std::size_t i = 0; i < onDisk.size(); ++i) text += "N" + std::to_string(i + 1) + "=" + onDisk[i] + "\r\n";
  return text + "[Byte In]\r\nByte=0\r\n[Replace files]\r\nRazm=0\r\n";
}

// StoreSite writes the example site's files, and the handmade crawl state marks them all
// downloaded. localize's output must then be exactly two lines: the page count and the entry
// count.
TEST(CliMirror, LocalizeLeavesAMirrorThatBrowsesOffline) {
  korvex::test::TempFolder dir;
  ASSERT_EQ(runCli(dir, "new-site http://www.example.org/ -o site.kxp").exitCode, 0);
  auto stored = korvex::test::StoreSite(dir.path(), korvex::test::ExampleSite());
  dir.write("site.dat", crawlState(stored.onDisk));
  auto run = runCli(dir, "localize site.kxp");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  EXPECT_EQ(run.out, "localised: " + std::to_string(stored.pageFiles.size()) + " pages\nentries: " +
                         std::to_string(stored.onDisk.size()) + "\n");
  // Both host forms count as the start site, so a link left pointing at either one is reported.
  auto report = korvex::test::CheckMirrorLinks(dir.path(), stored.pageFiles, {"www.example.org", "example.org"});
  EXPECT_TRUE(report.clean()) << report.describe();
  EXPECT_GT(report.localLinks, 20);
}

// A list project made with new-list has no site to localize; the refusal must mention a site
// project.
TEST(CliMirror, LocalizeRefusesAKnownLinksProject) {
  korvex::test::TempFolder dir;
  ASSERT_EQ(runCli(dir, "new-list -o list.kxp http://h/1.htm").exitCode, 0);
  auto run = runCli(dir, "localize list.kxp");
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.out.find("site project"), std::string::npos) << run.out;
}

TEST(CliMirror, CheckListsTheBrokenLocalLinksAndSaysSoByItsExitStatus) {
  korvex::test::TempFolder dir;
  ASSERT_EQ(runCli(dir, "new-site http://h/ -o site.kxp").exitCode, 0);
  dir.write("h/autoname.htm", "<a href=\"a.htm\">a</a><img src=\"gone.gif\"><a href=\"http://h/web.htm\">w</a>");
  dir.write("h/a.htm", "<a href=\"autoname.htm\">home</a>");
  dir.write("site.dat", crawlState({"http://h/", "http://h/a.htm"}));
  auto run = runCli(dir, "check site.kxp");
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_NE(run.out.find("Mirror check: 2 pages, broken local links: 1"), std::string::npos) << run.out;
  // The report file holds a summary line and then one tab-separated line per broken link: page,
  // link and reason.
  EXPECT_EQ(dir.read("site.check.txt"),
            "Mirror check: 2 pages, 3 local links, 1 broken, 1 left online\nh/autoname.htm\tgone.gif\tmissing file\n");

  dir.write("h/gone.gif", "GIF89a");
  run = runCli(dir, "check site.kxp");
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("Mirror check: 2 pages, broken local links: 0"), std::string::npos) << run.out;
}

TEST(CliMirror, RecodeConvertsStoredPagesByNumberOrName) {
  const std::string privet1251 = "\xEF\xF0\xE8\xE2\xE5\xF2";
  const std::string privetUtf8 = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";
  korvex::test::TempFolder dir;
  ASSERT_EQ(runCli(dir, "new-site http://h/ -o site.kxp").exitCode, 0);
  dir.write("h/autoname.htm", privet1251);
  dir.write("h/a.gif", privet1251);
  dir.write("site.dat", crawlState({"http://h/", "http://h/a.gif"}));
  // The source code page is given by number and the target by the name that codepages lists.
  auto run = runCli(dir, "recode site.kxp --from 1251 --to 'Unicode (UTF-8)'");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // Only the .htm document counts as a page. The .gif is left byte for byte, and the converted
  // page gains a trailing CRLF.
  EXPECT_EQ(run.out, "converted: 1 of 1 pages\n");
  EXPECT_EQ(dir.read("h/autoname.htm"), privetUtf8 + "\r\n");
  EXPECT_EQ(dir.read("h/a.gif"), privet1251);

  // An unknown name, a missing --to and a non-numeric unknown --from are each refused with a
  // single-line message. The page converted earlier must stay as it was.
  for (const char* bad : {"--from 1251 --to Klingon", "--from 1251", "--from abc --to 1251"}) {
    auto refused = runCli(dir, std::string("recode site.kxp ") + bad);
    EXPECT_NE(refused.exitCode, 0) << bad;
    EXPECT_EQ(refused.out.find('\n'), refused.out.size() - 1) << bad << ": " << refused.out;
  }
  EXPECT_EQ(dir.read("h/autoname.htm"), privetUtf8 + "\r\n");
}

TEST(CliMirror, CodePagesListsTheDialogsChoice) {
  korvex::test::TempFolder dir;
  auto run = runCli(dir, "codepages");
  ASSERT_EQ(run.exitCode, 0) << run.out;
  // Each code page is listed as its number, a tab and its name, on a line of its own.
  for (const char* line : {"1251\tCyrillic (Windows-1251)\n", "20866\tCyrillic (KOI8-R)\n", "65001\tUnicode (UTF-8)\n",
                           "866\tCyrillic (DOS 866)\n"})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
}

}  // namespace
