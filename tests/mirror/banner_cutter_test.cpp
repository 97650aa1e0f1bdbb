// Banner cutting: the text replacement, the page rewrite and the end-of-run rule.
#include "mirror/banner_cutter.h"

#include <gtest/gtest.h>

#include "project/project_settings.h"
#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

TEST(BannerCutter, ReplacesEvery468LeftToRightWithoutOverlap) {
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"<img width=468 height=60>", "<img width=0 height=60>"},
      {"<img width=\"468\">", "<img width=\"0\">"},
      {"4680", "00"},
      {"price 1468", "price 10"},
      {"468468", "00"},
      {"4468", "40"},
      {"46468", "460"},
      {"no banner here", "no banner here"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cutBannerWidths(c.line), c.expected) << "line: " << c.line;
    // A second cut changes nothing: "0" cannot form a new "468".
    EXPECT_EQ(cutBannerWidths(cutBannerWidths(c.line)), c.expected) << "line: " << c.line;
  }
}

TEST(BannerCutter, RewritesPageWithCrLfAfterEveryLine) {
  test::TempFolder folder;
  std::string page = folder.write("p.htm", "<img width=468>\nplain\r\nlast 468");
  ASSERT_TRUE(CutPageBanners(page).ok());
  EXPECT_EQ(folder.read("p.htm"), "<img width=0>\r\nplain\r\nlast 0\r\n");
}

TEST(BannerCutter, MissingPageIsAnError) {
  test::TempFolder folder;
  auto cut = CutPageBanners(folder.file("gone.htm"));
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().code, ErrorCode::Io);
}

TEST(BannerCutter, AfterRunCutsOnlyParsedPagesOfSiteProjectWithFlagOn) {
  struct Case {
    const char* kind;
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
    std::string parsed = folder.write("a.htm", "468");
    folder.write("other.htm", "468");  // analysed in an earlier run: not in the list
    project::ProjectSettings settings;
    settings.kind = c.kind;
    settings.cutBanners = c.flag;
    ASSERT_TRUE(CutBannersAfterRun(settings, {parsed}).ok());
    EXPECT_EQ(folder.read("a.htm"), c.cut ? "0\r\n" : "468") << c.kind << " flag " << c.flag;
    EXPECT_EQ(folder.read("other.htm"), "468");
  }
}

TEST(BannerCutter, AfterRunStopsAtFirstErrorKeepingEarlierPagesCut) {
  test::TempFolder folder;
  std::string first = folder.write("1.htm", "468");
  std::string last = folder.write("3.htm", "468");
  project::ProjectSettings settings;
  settings.kind = project::kKindSite;
  settings.cutBanners = true;
  Status cut = CutBannersAfterRun(settings, {first, folder.file("2.htm"), last});
  ASSERT_FALSE(cut.ok());
  EXPECT_EQ(cut.error().subject, folder.file("2.htm"));
  EXPECT_EQ(folder.read("1.htm"), "0\r\n");
  EXPECT_EQ(folder.read("3.htm"), "468");
}

}  // namespace
}  // namespace korvex::mirror

namespace korvex::mirror {
namespace {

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
  EXPECT_EQ(dir.read("banner.htm"), "<img width=0>\r\n<p>x</p>\r\n");
}

}  // namespace
}  // namespace korvex::mirror
