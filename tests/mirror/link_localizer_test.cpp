// Localising the links of stored pages: the table of link rewrites against a small
// mirror, which bytes of a page change, and rewriting a page file.
#include "mirror/link_localizer.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

// A small mirror of http://www.example.org/: the downloaded addresses and their files.
class SmallMirror {
 public:
  SmallMirror() {
    const std::pair<const char*, const char*> stored[] = {
        {"http://www.example.org/", "www.example.org/autoname.htm"},
        {"http://www.example.org/docs/", "www.example.org/docs/autoname.htm"},
        {"http://www.example.org/howto/", "www.example.org/howto/autoname.htm"},
        {"http://www.example.org/a/b.htm", "www.example.org/a/b.htm"},
        {"http://www.example.org/a.htm", "www.example.org/a.htm"},
        {"http://www.example.org/x.htm", "www.example.org/x.htm"},
        {"http://www.example.org/sub/page.htm", "www.example.org/sub/page.htm"},
        {"http://www.example.org/page.php?id=1&x=2", "www.example.org/page.php_id=1_x=2.html"},
        {"http://www.example.org/show?id=5", "www.example.org/show_id=5/autoname.htm"},
        {"http://www.example.org/a.htm?x", "www.example.org/a.htm_x.htm"},
        {"http://www.example.org/read%20me.htm", "www.example.org/read%20me.htm"},
        {"http://www.example.org/_static/pydoctheme.css?2022.1", "www.example.org/_static/pydoctheme.css_2022.1.css"},
        {"http://www.example.org/pt-br/bind.html", "www.example.org/pt-br/bind.html"},
        {"http://www.example.org/gone.htm", ""},  // listed, but its file was removed
    };
    for (const auto& [address, path] : stored) {
      onDisk.push_back(address);
      // An empty path lists the address as on disk without writing its file, so "gone.htm" is
      // known to the index but has nothing stored.
      if (*path != '\0') folder.write(path, "<p>stored</p>");
    }
  }
  // The single redirect makes "old.htm" localise to the stored a.htm.
  MirrorIndex index() const { return MirrorIndex(folder.path(), onDisk, {{"http://www.example.org/old.htm", "http://www.example.org/a.htm"}}); }
  // This is the absolute form the localiser is expected to write for absolute and root-relative
  // links into the site.
  std::string fileLink(const std::string& relative) const { return "file://" + folder.path() + "/" + relative; }

  test::TempFolder folder;
  std::vector<std::string> onDisk;
};

// kRootPage is stored at the top of the host folder and kSubPage one folder down, which the "../"
// cases below rely on.
const PageInMirror kRootPage{"http://www.example.org/", "www.example.org/autoname.htm"};
const PageInMirror kSubPage{"http://www.example.org/sub/page.htm", "www.example.org/sub/page.htm"};

TEST(SiteHosts, BothFormsAndTheBareHost) {
  struct Case {
    const char* start;
    const char* host;
    const char* alternative;
    const char* bare;
  };
  const Case cases[] = {
      {"http://www.example.org/", "www.example.org", "example.org", "example.org"},
      {"http://example.org/docs/", "example.org", "www.example.org", "example.org"},
      {"http://WWW.Example.org", "WWW.Example.org", "Example.org", "Example.org"},
      {"http://host:8080/", "host:8080", "www.host:8080", "host:8080"},
      {"https://www.example.org/", "www.example.org", "example.org", "example.org"},
      {"HTTPS://host:8443/a/", "host:8443", "www.host:8443", "host:8443"},
  };
  for (const auto& c : cases) {
    SiteHosts hosts = SiteHostsOf(c.start);
    EXPECT_EQ(hosts.host, c.host) << c.start;
    EXPECT_EQ(hosts.alternativeHost, c.alternative) << c.start;
    EXPECT_EQ(hosts.bareHost, c.bare) << c.start;
  }
}

// Relative links resolve from the page's address and come out relative to the page's stored file.
// Absolute links into either host form, under either scheme, and root-relative links come out as
// absolute file links. A query reaches the stored name, where "?" became "_", and a "%" in a
// stored name is escaped again as "%25". Climbing above the host root stops at the root, and a
// folder link without a slash finds the folder's autoname.htm. Site documents that are not stored,
// or whose file is gone, get their full web address. An absolute address into the site that is not
// stored stays unchanged.
TEST(LocalizedLink, LinksToStoredFilesNameThemAndOthersTheirWebAddress) {
  SmallMirror mirror;
  const MirrorIndex index = mirror.index();
  const auto site = [&](const std::string& relative) { return mirror.fileLink("www.example.org/" + relative); };
  struct Case {
    const PageInMirror* page;
    const char* link;
    std::string expected;  // empty: the value stays as it is
  };
  const Case cases[] = {
      {&kRootPage, "docs/", "docs/autoname.htm"},
      {&kRootPage, "docs", "docs/autoname.htm"},
      {&kRootPage, "howto", "howto/autoname.htm"},  // the server answers "howto/"
      {&kRootPage, "http://www.example.org", site("autoname.htm")},
      {&kRootPage, "http://example.org/docs", site("docs/autoname.htm")},
      {&kRootPage, "HTTP://WWW.EXAMPLE.ORG/a.htm", site("a.htm")},
      // Both schemes of the start site lead into the one host folder.
      {&kRootPage, "HTTPS://www.example.org/a.htm", site("a.htm")},
      {&kRootPage, "https://example.org/docs", site("docs/autoname.htm")},
      {&kRootPage, "/a/b.htm", site("a/b.htm")},
      {&kRootPage, "/docs/", site("docs/autoname.htm")},
      {&kRootPage, "page.php?id=1&x=2", "page.php_id=1_x=2.html"},
      {&kRootPage, "show?id=5", "show_id=5/autoname.htm"},
      {&kRootPage, "a.htm?x", "a.htm_x.htm"},
      {&kRootPage, "_static/pydoctheme.css?2022.1", "_static/pydoctheme.css_2022.1.css"},
      {&kRootPage, "read%20me.htm", "read%2520me.htm"},  // the stored name holds the "%"
      {&kRootPage, "x.htm", "x.htm"},
      {&kRootPage, "x.htm#part", "x.htm#part"},
      {&kRootPage, "../x.htm", "x.htm"},  // a browser stops at the host's root
      {&kRootPage, "old.htm", "a.htm"},   // redirected to a.htm
      {&kRootPage, "sub\\page.htm", "sub/page.htm"},
      // Documents of the site that were not downloaded keep their web address.
      {&kRootPage, "missing.htm", "http://www.example.org/missing.htm"},
      {&kRootPage, "missing.htm#part", "http://www.example.org/missing.htm#part"},
      {&kRootPage, "/page.php?id=2", "http://www.example.org/page.php?id=2"},
      {&kRootPage, "gone.htm", "http://www.example.org/gone.htm"},
      {&kRootPage, "http://www.example.org/missing.htm", ""},
      // Pages one level down.
      {&kSubPage, "../../pt-br/bind.html", "../pt-br/bind.html"},
      {&kSubPage, "../docs/", "../docs/autoname.htm"},
      {&kSubPage, "page.htm", "page.htm"},
      {&kSubPage, "/a/b.htm", site("a/b.htm")},
      {&kSubPage, "../a.htm?x", "../a.htm_x.htm"},
      // Everything else stays.
      {&kRootPage, "", ""},
      {&kRootPage, "#top", ""},
      {&kRootPage, "http://www.example.net/dir", ""},
      {&kRootPage, "http://www.example.net/a.php?x=1&y=2", ""},
      {&kRootPage, "http://www.example.org.au/a.htm", ""},
      {&kRootPage, "https://www.example.org/a", ""},
      {&kRootPage, "mailto:info@example.org", ""},
      {&kRootPage, "ftp://ftp.example.org/pub", ""},
      {&kRootPage, "news:comp.lang", ""},
      {&kRootPage, "//cdn.example.net/lib", ""},
      {&kRootPage, "javascript:go('a')", ""},
  };
  for (const auto& c : cases) {
    const auto actual = LocalizedLink(c.link, *c.page, index);
    // value_or("") turns "no change" into the empty string that the cases use for a value that
    // stays as it is.
    EXPECT_EQ(actual.value_or(""), c.expected) << "page " << c.page->address << ", link " << c.link;
    // Localising again leaves what the first time wrote.
    if (actual) {
      // Feeding the localised value back must give either no change or the same string, so a
      // second pass over a localised page alters nothing.
      EXPECT_EQ(LocalizedLink(*actual, *c.page, index).value_or(*actual), *actual) << "again: " << c.link;
    }
  }
}

// Only link attribute values change: href, src, each srcset candidate with its descriptor kept,
// object data, and url() and @import inside style blocks and style attributes. Quotes,
// attribute-name case, line ends and a self-closing slash are kept. Script bodies are skipped, but
// a script tag's own src is rewritten. Attribute names must match whole, so hreflang, data-href
// and xsrc stay. Text outside tags stays, yet tags written inside a comment are still rewritten.
TEST(LocalizePageText, OnlyLinkValuesChange) {
  SmallMirror mirror;
  const MirrorIndex index = mirror.index();
  const std::string docs = "docs/autoname.htm";
  struct Case {
    const char* what;
    std::string page;
    std::string expected;
  };
  const Case cases[] = {
      {"link values of several tags, line ends kept", "<a href=\"docs\">d</a>\r\n<A HREF=docs>\n<img src='docs'>",
       "<a href=\"" + docs + "\">d</a>\r\n<A HREF=" + docs + ">\n<img src='" + docs + "'>"},
      {"a script's body stays as it is",
       "<script>var s = \"<a href='docs'>\"; if (a<b && c>d) go(\"x.htm\");</script><a href=docs>",
       "<script>var s = \"<a href='docs'>\"; if (a<b && c>d) go(\"x.htm\");</script><a href=" + docs + ">"},
      {"a script's own src is a link", "<script src=\"docs\"></script>", "<script src=\"" + docs + "\"></script>"},
      {"words that only contain href or src stay",
       "<link rel=alternate hreflang=\"de\" href=\"docs\"><div data-href=\"docs\" xsrc=docs>",
       "<link rel=alternate hreflang=\"de\" href=\"" + docs + "\"><div data-href=\"docs\" xsrc=docs>"},
      {"text and code samples stay", "<p>set href=\"docs\" and src=docs</p><pre>&lt;/a&gt; http://www.example.org/</pre>",
       "<p>set href=\"docs\" and src=docs</p><pre>&lt;/a&gt; http://www.example.org/</pre>"},
      {"an empty value stays empty", "<a href=\"\">self</a><a href>", "<a href=\"\">self</a><a href>"},
      {"a self-closing tag keeps its slash", "<link href=\"docs\"/>", "<link href=\"" + docs + "\"/>"},
      {"style rules in blocks and attributes",
       "<style>@import \"x.htm\"; body{background:url( '/a/b.htm' )}</style><div style=\"background:url(docs)\">",
       "<style>@import \"x.htm\"; body{background:url( '" + mirror.fileLink("www.example.org/a/b.htm") +
           "' )}</style><div style=\"background:url(" + docs + ")\">"},
      {"srcset candidates", "<img srcset=\"docs 1x, missing.png 2x\">",
       "<img srcset=\"" + docs + " 1x, http://www.example.org/missing.png 2x\">"},
      {"object data, no other data", "<object data=\"docs\"></object><div data=\"docs\">",
       "<object data=\"" + docs + "\"></object><div data=\"docs\">"},
      {"a comment's tags are tags to the tokenizer", "<!-- <a href=docs> -->", "<!-- <a href=" + docs + "> -->"},
      {"a page without links", "plain text", "plain text"},
  };
  // Every case is localised as kRootPage, so "docs" resolves to the stored docs/autoname.htm and
  // "/a/b.htm" to an absolute file link with its surrounding spaces kept.
  for (const auto& c : cases) EXPECT_EQ(LocalizePageText(c.page, kRootPage, index), c.expected) << c.what;
}

TEST(LocalizePage, RewritesThePageFileInPlace) {
  SmallMirror mirror;
  // The two LF line ends and the blank line between them must come back unchanged after the file
  // is rewritten.
  const std::string page = mirror.folder.write("www.example.org/autoname.htm", "<a href=\"docs\">\n\n<img src=\"/a.htm\">");
  ASSERT_TRUE(LocalizePage(page, kRootPage, mirror.index()).ok());
  EXPECT_EQ(mirror.folder.read("www.example.org/autoname.htm"),
            "<a href=\"docs/autoname.htm\">\n\n<img src=\"" + mirror.fileLink("www.example.org/a.htm") + "\">");
}

TEST(LocalizePage, MissingPageIsAnError) {
  test::TempFolder folder;
  // The index has no stored addresses, so the only failure that can arise is reading the missing
  // page file.
  const MirrorIndex index(folder.path(), {});
  Status done = LocalizePage(folder.file("gone.htm"), PageInMirror{"http://h/gone.htm", "h/gone.htm"}, index);
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().code, ErrorCode::Io);
}

TEST(LocalLinks, EscapedPathsAndRelativeLinks) {
  // Blank, "%", "#" and "?" are escaped while "/" stays. Decoding handles only well-formed "%XX"
  // pairs, so "%zz" and a trailing "%4" are left as they are.
  EXPECT_EQ(EscapeLinkPath("a b/read%20me#1?.htm"), "a%20b/read%2520me%231%3F.htm");
  EXPECT_EQ(PercentDecoded("read%2520me%zz%4"), "read%20me%zz%4");
  struct Case {
    const char* from;
    const char* to;
    const char* expected;
  };
  // One "../" is added per folder of the source not shared with the target. A target in another
  // top folder climbs out through the top, and a link to the page itself is just its name.
  const Case cases[] = {
      {"h/a.htm", "h/b.htm", "b.htm"},
      {"h/a.htm", "h/d/e/b.htm", "d/e/b.htm"},
      {"h/d/e/a.htm", "h/b.htm", "../../b.htm"},
      {"h/d/a.htm", "h/e/b.htm", "../e/b.htm"},
      {"h/d/a.htm", "g/b.htm", "../../g/b.htm"},
      {"h/a.htm", "h/a.htm", "a.htm"},
      {"h/d/a.htm", "h/d", "../d"},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativeLink(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

}  // namespace
}  // namespace korvex::mirror
