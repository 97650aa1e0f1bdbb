// Banner cutting: the text replacement, the page rewrite and the end-of-run rule.
#include "mirror/banner_cutter.h"

#include <gtest/gtest.h>

#include "project/project_settings.h"
#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

// The cases show the rule: 468 becomes 0 only as the value of a width attribute inside a tag, or
// as a CSS width property with a px unit. The value may be bare, or quoted with matching quotes,
// and spacing and case are ignored. Longer numbers, decimals, prefixed names, height, mismatched
// quotes and width outside a tag or without px all stay.
TEST(BannerCutter, CutsWidthsOf468Only) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"<img width=468 height=60>", "<img width=0 height=60>"},
      {"<img width=\"468\">", "<img width=\"0\">"},
      {"<IMG WIDTH = '468'>", "<IMG WIDTH = '0'>"},
      {"<div style=\"width: 468px\">", "<div style=\"width: 0px\">"},
      {".ad{width:468PX}", ".ad{width:0PX}"},
      // Every other 468 is text, a number, a hash or a coordinate, and stays.
      {"4680", "4680"},
      {"price 1468", "price 1468"},
      {"468468", "468468"},
      {"sha3 a468f0c4468", "sha3 a468f0c4468"},
      {"3.14159265358979323846264338327950288419716939937510582097494459230781640628620899862803482534211706798214808651328230664709384460955058223172535940812848111745028410270193852110555964462294895493038196", "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899862803482534211706798214808651328230664709384460955058223172535940812848111745028410270193852110555964462294895493038196"},
      {"<path d=\"M468 12L468,40\"/>", "<path d=\"M468 12L468,40\"/>"},
      {"<img width=4680>", "<img width=4680>"},
      {"<img width=468.5>", "<img width=468.5>"},
      {"<td max-width=468 data-width=468>", "<td max-width=468 data-width=468>"},
      {"div { max-width: 468px; height: 468px }", "div { max-width: 468px; height: 468px }"},
      {"<img width=\"468'>", "<img width=\"468'>"},
      {"var width = 468;", "var width = 468;"},
      {"<p>width=468</p>", "<p>width=468</p>"},
      {"width: 468;", "width: 468;"},
      {"no banner here", "no banner here"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutBannerWidths(c.line), c.expected) << "line: " << c.line;
    // Running the cut again changes nothing, because a 0 width is not cut.
    EXPECT_EQ(cutBannerWidths(cutBannerWidths(c.line)), c.expected) << "line: " << c.line;
  }
}

// Only the width changes. Both "\n" and "\r\n" line ends survive, and a bare 468 at the end stays.
TEST(BannerCutter, RewritesOnlyTheWidthsAndKeepsLineEnds) {
  test::TempFolder folder;
  std::string page = folder.write("p.htm", "<img width=468>\nplain\r\nlast 468");
  ASSERT_TRUE(CutPageBanners(page).ok());
  EXPECT_EQ(folder.read("p.htm"), "<img width=0>\nplain\r\nlast 468");
}

// A page that does not exist yields an error with code Io.
TEST(BannerCutter, MissingPageIsAnError) {
  test::TempFolder folder;
  auto cut = CutPageBanners(folder.file("gone.htm"));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().code, ErrorCode::Io);
}

// Only site projects with the flag on are cut, and only the pages in the given list; other files
// in the folder stay.
TEST(BannerCutter, AfterRunCutsOnlyParsedPagesOfSiteProjectWithFlagOn) {
  struct Case {
    project::ProjectKind kind;
    bool flag;
    bool cut;
  };
  const Case cases[] = {
      {project::kKindSite, true, true},
      {project::kKindSite, false, false},
      {project::kKindKnownLinks, true, false},
  };
  for (const auto& c : cases) {
    test::TempFolder folder;
    std::string parsed = folder.write("a.htm", "<img width=468>");
    folder.write("other.htm", "<img width=468>");  // analysed in an earlier run: not in the list
    project::ProjectSettings settings;
    settings.kind = c.kind;
    settings.cutBanners = c.flag;
    ASSERT_TRUE(CutBannersAfterRun(settings, {parsed}).ok());
    EXPECT_EQ(folder.read("a.htm"), c.cut ? "<img width=0>" : "<img width=468>")
        << (c.kind == project::kKindSite ? "site" : "known links") << " flag " << c.flag;
    EXPECT_EQ(folder.read("other.htm"), "<img width=468>");
  }
}

// The second page is missing. The error names its path, the first page has been cut already, and
// the third is never reached.
TEST(BannerCutter, AfterRunStopsAtFirstErrorKeepingEarlierPagesCut) {
  test::TempFolder folder;
  std::string first = folder.write("1.htm", "<img width=468>");
  std::string last = folder.write("3.htm", "<img width=468>");
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  settings.cutBanners = true;
  Status cut = CutBannersAfterRun(settings, {first, folder.file("2.htm"), last});
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().subject, folder.file("2.htm"));
  EXPECT_EQ(folder.read("1.htm"), "<img width=0>");
  EXPECT_EQ(folder.read("3.htm"), "<img width=468>");
}

}  // namespace
}  // namespace korvex::mirror

namespace korvex::mirror {
namespace {

// CutPageBanners yields true only when it rewrote the page; a page with nothing to cut keeps its
// bytes as they were.
TEST(BannerCutter, PagesWithoutBannerWidthsAreLeftByteForByte) {
  test::TempFolder dir;
  const std::string plain = dir.write("plain.htm", "<p>no banner</p>\n<p>here</p>\n");
  const std::string banner = dir.write("banner.htm", "<img width=468>\n<p>x</p>");
  auto plainCut = CutPageBanners(plain);
  auto bannerCut = CutPageBanners(banner);
  ASSERT_TRUE(plainCut.ok() && bannerCut.ok());
  EXPECT_FALSE(*plainCut);  // left as it is: no rewrite, no flush for it
  EXPECT_TRUE(*bannerCut);
  EXPECT_EQ(dir.read("plain.htm"), "<p>no banner</p>\n<p>here</p>\n");
  EXPECT_EQ(dir.read("banner.htm"), "<img width=0>\n<p>x</p>");
}

}  // namespace
}  // namespace korvex::mirror
