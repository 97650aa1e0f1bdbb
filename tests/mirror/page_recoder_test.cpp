// Re-encoding a project's stored pages: the work list from the crawl state, converting a
// page through its "$$$" file, and the whole command.
#include "mirror/page_recoder.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

// The type list in the form the recoding functions take: each type follows a "|". "gif" is not in
// it, so the image files in these tests are never touched.
constexpr const char* kPageTypes = "|htm|html|php|asp";
// The same text in code page 1251 and in UTF-8. The tests convert each into the other and compare
// bytes.
const std::string kPrivet1251 = "\xEF\xF0\xE8\xE2\xE5\xF2";
const std::string kPrivetUtf8 = "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";

// Gives "text S:E" for a section and entry. The panel history then shows which entry Decode_pages
// asked for: section 1, entry 145 reads "text 1:145".
std::string languageText(int section, int entry) {
  return "text " + std::to_string(section) + ":" + std::to_string(entry);
}

// Builds a crawl state file. The [OnDisk] section holds a "Kol URLs" count and "url1", "url2"...
// entries. The count is passed apart from the list, so a test can list more entries than it
// counts. All lines end with CRLF.
std::string crawlState(const std::vector<std::string>& addresses, std::size_t count) {
  std::string text = "[OnDisk]\r\nKol URLs=" + std::to_string(count) + "\r\n";
  for (std::size_t i = 0; i < addresses.size(); ++i)
    text += "url" + std::to_string(i + 1) + "=" + addresses[i] + "\r\n";
  // The remaining sections follow the address list, each empty or zero, so the file has its full
  // layout.
  return text + "[Turn INF]\r\nRazm=0\r\n[Turn]\r\n[Byte In]\r\nByte=0\r\n[Replace files]\r\nRazm=0\r\n";
}

// Only a dot in the file name counts. "my.site.kxp" loses just "kxp". The dot in the folder "p.d"
// leaves "site" without a type, so ".dat" is appended.
TEST(RecodeCrawlStatePath, LastDotThenDat) {
  EXPECT_EQ(RecodeCrawlStatePath("/p/site.kxp"), "/p/site.dat");
  EXPECT_EQ(RecodeCrawlStatePath("/p/my.site.kxp"), "/p/my.site.dat");
  EXPECT_EQ(RecodeCrawlStatePath("/p.d/site"), "/p.d/site.dat");
}

TEST(RecodeWorkList, StoredPagesThatExistEachOnce) {
  test::TempFolder folder;
  folder.write("h/autoname.htm", "x");
  folder.write("h/a.htm", "x");
  folder.write("h/b.php_id=1.html", "x");
  folder.write("h/i.gif", "x");
  folder.write("h/dir/autoname.htm", "x");
  folder.write("outside.htm", "x");
  std::vector<std::string> addresses = {
      "http://h/",          "http://h/a.htm", "http://h/b.php?id=1", "http://h/i.gif", "http://h/gone.htm",
      "http://h/dir/",      "http://h/dir",   "",                    "http://../outside.htm",
      "http://h/after.htm",  // beyond the count
  };
  // after.htm exists and is listed, so only the count, one below the list size, keeps it out.
  folder.write("h/after.htm", "x");
  std::string project = folder.write("site.kxp", "");
  folder.write("site.dat", crawlState(addresses, addresses.size() - 1));
  auto work = CollectRecodeWorkList(project, kPageTypes);
  ASSERT_TRUE(work.ok()) << work.error().describe();
  std::vector<std::string> expected = {folder.file("h/autoname.htm"), folder.file("h/a.htm"),
                                       folder.file("h/b.php_id=1.html"), folder.file("h/dir/autoname.htm")};
  EXPECT_EQ(*work, expected);
}

// A missing state file is an Io error. A count that is not a number ("many") is a Conversion
// error.
TEST(RecodeWorkList, BrokenOrMissingStateIsAnError) {
  test::TempFolder folder;
  std::string project = folder.write("site.kxp", "");
  auto missing = CollectRecodeWorkList(project, kPageTypes);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, ErrorCode::Io);
  folder.write("site.dat", "[OnDisk]\r\nKol URLs=many\r\n");
  auto broken = CollectRecodeWorkList(project, kPageTypes);
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().code, ErrorCode::Conversion);
}

// Every line ends with CRLF after the rewrite: a bare "\r", a bare "\n" and a last line with no
// ending alike. Empty lines are kept. Equal source and target code pages still rewrite the line
// endings.
TEST(RecodePageFile, ConvertsEveryLineAndEndsEachWithCrLf) {
  struct Case {
    int source;
    int target;
    std::string page;
    std::string expected;
  };
  const Case cases[] = {
      {1251, 65001, "<p>" + kPrivet1251 + "</p>\n" + kPrivet1251, "<p>" + kPrivetUtf8 + "</p>\r\n" + kPrivetUtf8 + "\r\n"},
      {65001, 1251, kPrivetUtf8 + "\r\n\r\nend\r\n", kPrivet1251 + "\r\n\r\nend\r\n"},
      {1251, 1251, "a\rb\nc", "a\r\nb\r\nc\r\n"},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    std::string page = folder.write("p.htm", c.page);
    auto converter = CodePageConverter::open(c.source, c.target);
    ASSERT_TRUE(converter.ok());
    ASSERT_TRUE(RecodePageFile(page, *converter).ok());
    EXPECT_EQ(folder.read("p.htm"), c.expected) << c.source << " -> " << c.target;
    // The "$$$" file beside the page is gone once the conversion succeeds.
    EXPECT_FALSE(fileExists(page + "$$$"));
  }
}

// Only two of the three listed files are pages. Progress goes 0, 50, 100 percent, then -1. Panel 1
// first shows section 1 entry 145, then the text passed as the last argument.
TEST(DecodePages, ConvertsThePagesOfTheChosenProjectWithProgress) {
  test::TempFolder folder;
  folder.write("h/a.htm", kPrivet1251);
  folder.write("h/b.htm", kPrivet1251);
  folder.write("h/i.gif", kPrivet1251);
  std::string project = folder.write("site.kxp", "");
  folder.write("site.dat", crawlState({"http://h/a.htm", "http://h/i.gif", "http://h/b.htm"}, 3));
  test::RecordingUserInterface ui;
  RecodeSummary summary = Decode_pages(project, 1251, 20866, kPageTypes, ui, languageText, "before");
  EXPECT_TRUE(summary.status.ok());
  EXPECT_EQ(summary.pages, 2);
  EXPECT_EQ(summary.converted, 2);
  const std::string privetKoi8 = "\xD0\xD2\xC9\xD7\xC5\xD4\r\n";
  EXPECT_EQ(folder.read("h/a.htm"), privetKoi8);
  EXPECT_EQ(folder.read("h/b.htm"), privetKoi8);
  EXPECT_EQ(folder.read("h/i.gif"), kPrivet1251);
  std::vector<std::string> panel = {"text 1:145", "before"};
  EXPECT_EQ(ui.panelHistory(1), panel);
  std::vector<int> progress = {0, 50, 100, -1};
  EXPECT_EQ(ui.progressHistory(), progress);
}

// Pages go in list order. a.htm is converted, the long name fails because its "$$$" file cannot be
// named, and c.htm is never reached.
TEST(DecodePages, FirstErrorEndsTheWorkKeepingConvertedPages) {
  test::TempFolder folder;
  // A name so long that the "$$$" file beside it cannot be named.
  const std::string longName = std::string(250, 'n') + ".htm";
  folder.write("h/a.htm", kPrivet1251);
  folder.write("h/" + longName, kPrivet1251);
  folder.write("h/c.htm", kPrivet1251);
  std::string project = folder.write("site.kxp", "");
  folder.write("site.dat", crawlState({"http://h/a.htm", "http://h/" + longName, "http://h/c.htm"}, 3));
  test::RecordingUserInterface ui;
  RecodeSummary summary = Decode_pages(project, 1251, 65001, kPageTypes, ui, languageText, "");
  ASSERT_FALSE(summary.status.ok());
  EXPECT_EQ(summary.status.error().code, ErrorCode::Io);
  EXPECT_EQ(summary.converted, 1);
  EXPECT_EQ(folder.read("h/a.htm"), kPrivetUtf8 + "\r\n");
  EXPECT_EQ(folder.read("h/" + longName), kPrivet1251);
  EXPECT_EQ(folder.read("h/c.htm"), kPrivet1251);
}

// Code page 4242 is refused with Unsupported, and the one page keeps its bytes.
TEST(DecodePages, UnconvertibleCodePageIsRefusedBeforeAnyPage) {
  test::TempFolder folder;
  folder.write("h/a.htm", kPrivet1251);
  std::string project = folder.write("site.kxp", "");
  folder.write("site.dat", crawlState({"http://h/a.htm"}, 1));
  test::RecordingUserInterface ui;
  RecodeSummary summary = Decode_pages(project, 1251, 4242, kPageTypes, ui, languageText, "");
  EXPECT_EQ(summary.status.error().code, ErrorCode::Unsupported);
  EXPECT_EQ(folder.read("h/a.htm"), kPrivet1251);
}

}  // namespace
}  // namespace korvex::mirror
