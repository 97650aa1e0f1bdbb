// The start address after a redirection, and where "_start.htm" goes and what it says.
#include "crawl/start_page.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "common/text.h"
#include "support/temp_folder.h"

namespace korvex::crawl {
namespace {

// A relative target is resolved against the start address, and spaces are removed. A target that
// names a folder gets a final "/" and the flag true. For example, ".../new" becomes ".../new/"
// with true, while "index.html" gives false.
TEST(StartPage, RedirectedStartAddress) {
  struct Case {
    const char* start;
    const char* target;
    StartAddress expected;
  };
  const Case cases[] = {
      {"http://www.example.org/", "http://www.example.org/index.html", {"http://www.example.org/index.html", false}},
      {"http://www.example.org/", "http://www.example.org/new", {"http://www.example.org/new/", true}},
      {"http://example.org/", "index.html", {"http://example.org/index.html", false}},
      {"http://example.org/a/page.htm", "other.htm", {"http://example.org/a/other.htm", false}},
      {"http://example.org/a/", "/b/", {"http://example.org/b/", true}},
      {"http://example.org/", "www.example.com", {"http://www.example.com/", true}},
      {"http://example.org/", "HTTP://Example.org/my page.htm", {"HTTP://Example.org/mypage.htm", false}},
      {"http://example.org/", "http://example.org/dir/", {"http://example.org/dir/", true}},
      // The common move of a site to https: the target stands with its scheme.
      {"http://example.org/", "https://example.org/", {"https://example.org/", true}},
      {"http://example.org/", "https://example.org", {"https://example.org/", true}},
      {"http://example.org/", "HTTPS://example.org/new", {"HTTPS://example.org/new/", true}},
      {"https://example.org/a/", "/b/", {"https://example.org/b/", true}},
      {"https://example.org/a/page.htm", "other.htm", {"https://example.org/a/other.htm", false}},
  };
  // The target is streamed into the message so a failing case can be identified.
  for (const auto& c : cases) EXPECT_EQ(RedirectedStartAddress(c.start, c.target), c.expected) << c.target;
}

// Line four becomes "url=" plus the new address, and line five becomes "Auto sub=" plus the flag
// as 0 or 1. Other lines and CRLF endings stay as they were.
TEST(StartPage, ProjectFileGetsTheNewAddressOnLinesFourAndFive) {
  test::TempFolder folder;
  const std::string path =
      folder.write("p.kxp", "[Project]\r\nKind=NORMAL\r\n[Start URL]\r\nurl=http://old/\r\nAuto sub=1\r\n[X]\r\ny=1\r\n");
  ASSERT_TRUE(RewriteStartAddress(path, {"http://new/index.html", false}));
  EXPECT_EQ(folder.read("p.kxp"),
            "[Project]\r\nKind=NORMAL\r\n[Start URL]\r\nurl=http://new/index.html\r\nAuto sub=0\r\n[X]\r\ny=1\r\n");
  // No temporary file with the "$$$" suffix may be left after the rewrite.
  EXPECT_FALSE(fileExists(path + "$$$"));
  const std::string shortFile = folder.write("short.kxp", "a\r\nb\r\n");
  // A file shorter than five lines is refused and left untouched.
  EXPECT_FALSE(RewriteStartAddress(shortFile, {"http://new/", true}));
  EXPECT_EQ(folder.read("short.kxp"), "a\r\nb\r\n");
}

TEST(StartPage, IndexPageLiesInTheHostFolderAndLinksTheStoredPage) {
  // The index goes into the first folder below the project folder, whatever depth the stored page
  // lies at.
  EXPECT_EQ(StartPageIndexPath("/p", "/p/www.example.org/autoname.htm"), "/p/www.example.org/_start.htm");
  EXPECT_EQ(StartPageIndexPath("/p", "/p/www.example.org/a/b.htm"), "/p/www.example.org/_start.htm");
  const std::string text = StartPageIndexText("/p/site.kxp", "/p/www.example.org/autoname.htm");
  const auto lines = splitLines(text);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[4], "<h1>/p/site.kxp</h1>");
  EXPECT_EQ(lines[7], "<a href=\"file:///p/www.example.org/autoname.htm\">/p/www.example.org/autoname.htm</a></h3>");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
}  // namespace korvex::crawl
