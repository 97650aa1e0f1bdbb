#include "mirror/style_sheet_localizer.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

TEST(StyleSheetLocalizer, RootedAndStartSiteValuesBecomeRelativeToTheSheet) {
  const SiteHosts hosts = SiteHostsOf("http://www.example.org/");
  struct Case {
    const char* sheet;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"www.example.org/css/site.css", "h1{background:url('/img/logo.png')}", "h1{background:url('../img/logo.png')}"},
      {"www.example.org/site.css", "a{background:url(/img/a.gif)}", "a{background:url(img/a.gif)}"},
      {"www.example.org/a/b/c.css", "@import url( \"/css/x.css\" );", "@import url( \"../../css/x.css\" );"},
      {"www.example.org/css/s.css", "b{background:URL(http://example.org/i/b.gif)}", "b{background:URL(../i/b.gif)}"},
      {"www.example.org/css/s.css", "b{background:url(http://www.example.org/)}", "b{background:url(../autoname.htm)}"},
      {"www.example.org/css/s.css", "q{background:url(/show.php?id=5)}", "q{background:url(../show.php_id=5.html)}"},
      // Relative values, other sites and protocol-relative values stay.
      {"www.example.org/css/s.css", "c{background:url(../img/c.gif)}", "c{background:url(../img/c.gif)}"},
      {"www.example.org/css/s.css", "d{background:url(http://cdn.example.net/d.gif)}",
       "d{background:url(http://cdn.example.net/d.gif)}"},
      {"www.example.org/css/s.css", "e{background:url(//cdn.example.net/e.gif)}", "e{background:url(//cdn.example.net/e.gif)}"},
      {"www.example.org/css/s.css", "f{background:url(/unclosed", "f{background:url(/unclosed"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalizeStyleSheetText(c.text, hosts, c.sheet), c.expected) << c.text;
}

TEST(StyleSheetLocalizer, UnchangedSheetIsNotRewritten) {
  test::TempFolder dir;
  const std::string path = dir.write("www.example.org/css/s.css", "a{color:red}\n");
  const SiteHosts hosts = SiteHostsOf("http://www.example.org/");
  ASSERT_TRUE(LocalizeStyleSheet(hosts, path, "www.example.org/css/s.css").ok());
  EXPECT_EQ(dir.read("www.example.org/css/s.css"), "a{color:red}\n");
  dir.write("www.example.org/css/t.css", "a{background:url(/i.gif)}\n");
  ASSERT_TRUE(LocalizeStyleSheet(hosts, dir.file("www.example.org/css/t.css"), "www.example.org/css/t.css").ok());
  EXPECT_EQ(dir.read("www.example.org/css/t.css"), "a{background:url(../i.gif)}\n");
}

}  // namespace
}  // namespace korvex::mirror
