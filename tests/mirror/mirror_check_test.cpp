// The mirror's check of itself: which links are local, which of them are broken, and
// the report beside the project.
#include "mirror/mirror_check.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace korvex::mirror {
namespace {

// Extensions are separated by "|", so only htm and html files count as pages in these tests.
constexpr const char* kPageTypes = "|htm|html";

// A local link resolves from the page's folder, with "#" fragments and "?" queries dropped. It is
// percent-decoded once as a browser would, so "read%2520me" finds the file named "read%20me",
// while "read%20me" looks for a name with a blank. A rooted path starts at the disk's root, not
// the mirror. A folder is broken even when it holds autoname.htm. Web schemes, protocol-relative
// links, mailto, javascript, fragments and empty links are not local and give an empty reason.
TEST(MirrorCheck, WhyALinkIsBroken) {
  test::TempFolder folder;
  const std::string page = folder.write("h/d/page.htm", "x");
  folder.write("h/d/b.htm", "x");
  folder.write("h/top.htm", "x");
  folder.write("h/read%20me.htm", "x");
  folder.write("h/sub/autoname.htm", "x");
  struct Case {
    std::string link;
    bool local;
    const char* why;
  };
  const Case cases[] = {
      {"b.htm", true, ""},
      {"b.htm#part", true, ""},
      {"b.htm?x=1", true, ""},
      {"../top.htm", true, ""},
      {"../read%2520me.htm", true, ""},
      {"../sub/autoname.htm", true, ""},
      {"file://" + folder.path() + "/h/top.htm", true, ""},
      {"FILE://" + folder.path() + "/h/read%2520me.htm#x", true, ""},
      {"missing.htm", true, "missing file"},
      {"../read%20me.htm", true, "missing file"},  // the browser decodes %20 to a blank
      {"../sub/", true, "names a folder, not a file"},
      {"../sub", true, "names a folder, not a file"},
      {"file://" + folder.path() + "/h/none.htm", true, "missing file"},
      {"/h/top.htm", true, "missing file"},  // rooted: from the disk's root
      {"http://www.example.org/x.htm", false, ""},
      {"https://www.example.org/x.htm", false, ""},
      {"//cdn.example.net/x.js", false, ""},
      {"mailto:a@b.c", false, ""},
      {"javascript:go()", false, ""},
      {"#top", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    // The flag starts as the opposite of the expected value, so the check below proves
    // WhyLinkIsBroken wrote it in every case.
    bool local = !c.local;
    EXPECT_EQ(WhyLinkIsBroken(c.link, page, &local), c.why) << c.link;
    EXPECT_EQ(local, c.local) << c.link;
  }
}

// The on-disk list holds a duplicate, an unstored address and an empty entry, yet only the three
// distinct stored files are checked: two pages and one sheet. The text in document.write is not
// taken as a link. The six local links are a.htm, gone.gif and s.css from autoname.htm, two from
// a.htm, and missing.png from the sheet. The http link counts as online. Broken entries come in
// the order of the on-disk list.
TEST(MirrorCheck, ChecksEveryStoredPageAndWritesTheReport) {
  test::TempFolder folder;
  folder.write("h/autoname.htm",
               "<a href=\"a.htm\">a</a> <img src=\"gone.gif\"> <a href='http://h/web.htm'>w</a>\n"
               "<script>document.write(\"<a href='not-a-link.htm'>\")</script><link href=\"s.css\">");
  folder.write("h/a.htm", "<a href=\"autoname.htm\">home</a><a href=\"../h/none.htm#x\">n</a>");
  folder.write("h/s.css", "body{background:url(missing.png)}");  // a sheet is checked, as a sheet
  folder.write("h/s.css.htm", "");
  const std::vector<std::string> onDisk = {"http://h/", "http://h/a.htm", "http://h/s.css", "http://h/a.htm",
                                           "http://h/unstored.htm", ""};
  MirrorCheck check = CheckMirror(folder.path(), onDisk, kPageTypes);
  EXPECT_EQ(check.pages, 2);
  EXPECT_EQ(check.styleSheets, 1);
  EXPECT_EQ(check.localLinks, 6);
  EXPECT_EQ(check.onlineLinks, 1);
  ASSERT_EQ(check.broken.size(), 3u);
  EXPECT_EQ(check.broken[0].page, "h/autoname.htm");
  EXPECT_EQ(check.broken[0].link, "gone.gif");
  EXPECT_EQ(check.broken[1].page, "h/a.htm");
  EXPECT_EQ(check.broken[1].link, "../h/none.htm#x");
  EXPECT_EQ(check.broken[2].page, "h/s.css");
  EXPECT_EQ(check.broken[2].link, "missing.png");

  // The report sits beside the project file and takes the project's name with ".check.txt" in
  // place of its extension.
  const std::string report = CheckReportPath(folder.file("site.kxp"));
  EXPECT_EQ(report, folder.file("site.check.txt"));
  ASSERT_TRUE(WriteCheckReport(report, check).ok());
  EXPECT_EQ(folder.read("site.check.txt"),
            "Mirror check: 2 pages, 6 local links, 3 broken, 1 left online\n"
            "h/autoname.htm\tgone.gif\tmissing file\n"
            "h/a.htm\t../h/none.htm#x\tmissing file\n"
            "h/s.css\tmissing.png\tmissing file\n");
  settings::LanguageTable english;
  ASSERT_TRUE(english.loadLanguageFile(std::string(testDataDir()) + "/Language/eng.lng").ok());
  // The report's path is named only when links are broken, as the second call with no broken
  // entries shows. The page count is written as is, even "1 pages".
  EXPECT_EQ(CheckSummaryLine(check, report, english),
            "Mirror check: 2 pages, broken local links: 3 (listed in " + report + ")");
  EXPECT_EQ(CheckSummaryLine(MirrorCheck{1, 3, 0, {}}, report, english), "Mirror check: 1 pages, broken local links: 0");
}

// The summary line speaks the user's language, with the counts and the report's path.
TEST(MirrorCheck, TheSummaryLineIsInTheTablesLanguage) {
  const MirrorCheck check{7, 20, 0, {{"h/a.htm", "x.htm", "missing file"}, {"h/b.htm", "y.htm", "missing file"}}};
  struct Case {
    const char* file;
    const char* words;  // of the line, in that language
  };
  for (const Case& c : {Case{"eng.lng", "broken local links: 2"}, Case{"grm.lng", "defekte lokale Links: 2"},
                        Case{"rus.lng", "\xE1\xE8\xF2\xFB\xF5"}}) {  // "битых" in the file's code page
    SCOPED_TRACE(c.file);
    settings::LanguageTable table;
    ASSERT_TRUE(table.loadLanguageFile(std::string(testDataDir()) + "/Language/" + c.file).ok());
    const std::string line = CheckSummaryLine(check, "/p/site.check.txt", table);
    EXPECT_NE(line.find(c.words), std::string::npos) << line;
    EXPECT_NE(line.find('7'), std::string::npos) << line;
    EXPECT_NE(line.find("/p/site.check.txt)"), std::string::npos) << line;
    // No "%" may remain, so every placeholder in each language's summary text must have been
    // filled with a count or the path.
    EXPECT_EQ(line.find('%'), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace korvex::mirror
