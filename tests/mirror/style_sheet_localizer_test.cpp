/*
 * Tests how url() and @import values in a mirror's style sheets are rewritten. SheetMirror writes
 * stored files and lists their addresses; MirrorIndex, built from that folder and list, tells
 * which addresses have files. LocalizeStyleSheetText rewrites a value naming a stored file
 * relative to the sheet's own stored path. It gives a missing document of the same site its web
 * address and leaves other values alone. LocalizeStyleSheet applies this to a sheet file.
 * CheckMirror then reads sheets as well as pages and reports values that name missing files.
 */
#include "mirror/style_sheet_localizer.h"

#include <gtest/gtest.h>

#include "mirror/mirror_check.h"
#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

// A mirror of www.example.org holding a few files: what a sheet may be pointed at.
struct SheetMirror {
  // Each pair is both listed as on disk and written as a file, so the index and the folder agree.
  SheetMirror() {
    const std::pair<const char*, const char*> stored[] = {
        {"http://www.example.org/", "www.example.org/autoname.htm"},
        {"http://www.example.org/img/logo.png", "www.example.org/img/logo.png"},
        {"http://www.example.org/img/a.gif", "www.example.org/img/a.gif"},
        {"http://www.example.org/css/x.css", "www.example.org/css/x.css"},
        {"http://www.example.org/i/b.gif", "www.example.org/i/b.gif"},
        {"http://www.example.org/show.php?id=5", "www.example.org/show.php_id=5.html"},
    };
    for (const auto& [address, path] : stored) {
      onDisk.push_back(address);
      folder.write(path, "x");
    }
  }
  // The index is built anew on each call. Addresses pushed onto onDisk later count only in an
  // index made after the push.
  MirrorIndex index() const { return MirrorIndex(folder.path(), onDisk); }

  test::TempFolder folder;
  std::vector<std::string> onDisk;
};

// A sheet's web address and stored path. Relative values start from the stored path's folder:
// css/site.css needs "../", site.css needs nothing, a/b/c.css needs "../../".
const PageInMirror kCssSheet{"http://www.example.org/css/site.css", "www.example.org/css/site.css"};
const PageInMirror kRootSheet{"http://www.example.org/site.css", "www.example.org/site.css"};
const PageInMirror kDeepSheet{"http://www.example.org/a/b/c.css", "www.example.org/a/b/c.css"};

TEST(StyleSheetLocalizer, ValuesNamingStoredFilesBecomeRelativeAndOthersStayOnTheWeb) {
  SheetMirror mirror;
  const MirrorIndex index = mirror.index();
  struct Case {
    const PageInMirror* sheet;
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      // Rooted and absolute values naming stored files: relative to the sheet.
      {&kCssSheet, "h1{background:url('/img/logo.png')}", "h1{background:url('../img/logo.png')}"},
      {&kRootSheet, "a{background:url(/img/a.gif)}", "a{background:url(img/a.gif)}"},
      {&kDeepSheet, "@import url( \"/css/x.css\" );", "@import url( \"../../css/x.css\" );"},
      {&kDeepSheet, "@import \"/css/x.css\";", "@import \"../../css/x.css\";"},
      {&kCssSheet, "b{background:URL(http://www.example.org/i/b.gif)}", "b{background:URL(../i/b.gif)}"},
      {&kCssSheet, "b{background:url(http://www.example.org/)}", "b{background:url(../autoname.htm)}"},
      {&kCssSheet, "q{background:url(/show.php?id=5)}", "q{background:url(../show.php_id=5.html)}"},
      // Relative values naming stored files stay as they are.
      {&kCssSheet, "c{background:url(../img/a.gif)}", "c{background:url(../img/a.gif)}"},
      // Documents of the site the mirror lacks keep (or get) their web address: no value
      // may name a missing file.
      {&kCssSheet, "m{background:url(/img/missing.gif)}", "m{background:url(http://www.example.org/img/missing.gif)}"},
      {&kCssSheet, "m{background:url(none.gif)}", "m{background:url(http://www.example.org/css/none.gif)}"},
      {&kCssSheet, "m{background:url(http://www.example.org/gone.png)}",
       "m{background:url(http://www.example.org/gone.png)}"},
      // Other sites, protocol-relative values, data and fragments stay.
      {&kCssSheet, "d{background:url(http://cdn.example.net/d.gif)}", "d{background:url(http://cdn.example.net/d.gif)}"},
      {&kCssSheet, "e{background:url(//cdn.example.net/e.gif)}", "e{background:url(//cdn.example.net/e.gif)}"},
      {&kCssSheet, "g{background:url(data:image/gif;base64,R0lGOD)}", "g{background:url(data:image/gif;base64,R0lGOD)}"},
      {&kCssSheet, "f{background:url(/unclosed", "f{background:url(/unclosed"},
  };
  for (const auto& c : cases) EXPECT_EQ(LocalizeStyleSheetText(c.text, *c.sheet, index), c.expected) << c.text;
}

// s.css has no value to change, so its text stays. In t.css, "/img/a.gif" is stored and becomes
// relative. "/no.gif" has no file, so it gets its web address.
TEST(StyleSheetLocalizer, OnlyAChangedSheetIsRewrittenAndTheCheckFindsNothingBroken) {
  SheetMirror mirror;
  const std::string kept = mirror.folder.write("www.example.org/css/s.css", "a{color:red}\n");
  const std::string changed =
      mirror.folder.write("www.example.org/css/t.css", "a{background:url(/img/a.gif)} b{background:url(/no.gif)}\n");
  mirror.onDisk.push_back("http://www.example.org/css/s.css");
  mirror.onDisk.push_back("http://www.example.org/css/t.css");
  const MirrorIndex index = mirror.index();
  ASSERT_TRUE(LocalizeStyleSheet(kept, {"http://www.example.org/css/s.css", "www.example.org/css/s.css"}, index).ok());
  EXPECT_EQ(mirror.folder.read("www.example.org/css/s.css"), "a{color:red}\n");
  ASSERT_TRUE(LocalizeStyleSheet(changed, {"http://www.example.org/css/t.css", "www.example.org/css/t.css"}, index).ok());
  EXPECT_EQ(mirror.folder.read("www.example.org/css/t.css"),
            "a{background:url(../img/a.gif)} b{background:url(http://www.example.org/no.gif)}\n");
  // The mirror check reads sheets as well as pages.
  const MirrorCheck check = CheckMirror(mirror.folder.path(), mirror.onDisk, "|htm|html|");
  EXPECT_EQ(check.styleSheets, 3);  // x.css, s.css, t.css
  // Every value now names a stored file or a web address, so nothing is broken.
  EXPECT_TRUE(check.broken.empty());
}

// A sheet of the copy whose value names a missing file is reported by the check.
TEST(StyleSheetLocalizer, TheMirrorCheckReportsABrokenValueOfASheet) {
  // there.gif is stored and gone.gif is not. The check reads the page, then its sheet. It reports
  // only gone.gif, under the sheet's stored path and with the value as written.
  test::TempFolder folder;
  folder.write("h/autoname.htm", "<link rel=stylesheet href=\"s.css\">");
  folder.write("h/s.css", "a{background:url(there.gif)} b{background:url(gone.gif)}");
  folder.write("h/there.gif", "GIF89a");
  const MirrorCheck check = CheckMirror(folder.path(), {"http://h/", "http://h/s.css", "http://h/there.gif"}, "|htm|");
  EXPECT_EQ(check.pages, 1);
  EXPECT_EQ(check.styleSheets, 1);
  ASSERT_EQ(check.broken.size(), 1u);
  EXPECT_EQ(check.broken[0].page, "h/s.css");
  EXPECT_EQ(check.broken[0].link, "gone.gif");
}

}  // namespace
}  // namespace korvex::mirror
