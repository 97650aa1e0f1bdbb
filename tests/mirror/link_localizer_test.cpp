// Localising the links of stored pages: the table of link rewrites, the pass rules that
// reach across a line, and rewriting a page file.
#include "mirror/link_localizer.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

constexpr const char* kHostFolder = "/p/www.example.org";

std::string anchor(const std::string& value) { return "<a href=\"" + value + "\">x</a>"; }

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
  };
  for (const auto& c : cases) {
    SiteHosts hosts = SiteHostsOf(c.start);
    EXPECT_EQ(hosts.host, c.host) << c.start;
    EXPECT_EQ(hosts.alternativeHost, c.alternative) << c.start;
    EXPECT_EQ(hosts.bareHost, c.bare) << c.start;
  }
}

TEST(LocalizeLine, LinkTableForPagesOfTheStartSite) {
  struct Case {
    const char* start;
    const char* link;
    std::string expected;
  };
  const std::string mirror = std::string("file://") + kHostFolder;
  const Case cases[] = {
      {"http://www.example.org/", "docs/", "docs/autoname.htm"},
      {"http://www.example.org/", "docs", "docs/autoname.htm"},
      {"http://www.example.org/", "http://www.example.org", mirror + "/autoname.htm"},
      {"http://www.example.org/", "http://www.example.org/", mirror + "/autoname.htm"},
      {"http://www.example.org/", "http://example.org/docs", mirror + "/docs/autoname.htm"},
      {"http://www.example.org/", "/a/b.htm", mirror + "/a/b.htm"},
      {"http://www.example.org/", "/docs/", mirror + "/docs/autoname.htm"},
      {"http://www.example.org/", "http://example.org/a/b.htm", mirror + "/a/b.htm"},
      {"http://www.example.org/", "HTTP://WWW.EXAMPLE.ORG/a.htm", mirror + "/a.htm"},
      {"http://www.example.org/", "page.php?id=1&x=2", "page.php_id=1_x=2.html"},
      {"http://www.example.org/", "/page.php?id=1", mirror + "/page.php_id=1.html"},
      {"http://www.example.org/", "http://www.example.org/page.asp?id=1", mirror + "/page.asp_id=1.html"},
      {"http://www.example.org/", "show?id=5", "show_id=5/autoname.htm"},
      {"http://www.example.org/", "a.htm?x", "a.htm_x"},  // stored as a.htm_x: no script, no ".html"
      {"http://www.example.org/", "go.php?to=/x/y", "go.php_to=/x/y/autoname.htm.html"},
      {"http://www.example.org/", "../x.htm", "../x.htm"},
      {"http://www.example.org/", "x.htm", "x.htm"},
      {"http://www.example.org/", "../", "../autoname.htm"},
      // Links that do not lead into the mirror keep their text.
      {"http://www.example.org/", "http://www.example.net/dir", "http://www.example.net/dir"},
      {"http://www.example.org/", "http://www.example.net/a.htm", "http://www.example.net/a.htm"},
      {"http://www.example.org/", "http://www.example.net/a.php?x=1&y=2", "http://www.example.net/a.php?x=1&y=2"},
      {"http://www.example.org/", "http://www.example.org.au/a.htm", "http://www.example.org.au/a.htm"},
      {"http://www.example.org/", "http://www.example.org:8080/a", "http://www.example.org:8080/a"},
      {"http://www.example.org/", "https://www.example.org/a", "https://www.example.org/a"},
      {"http://www.example.org/", "mailto:info@example.org", "mailto:info@example.org"},
      {"http://www.example.org/", "mailto:webmaster", "mailto:webmaster"},
      {"http://www.example.org/", "ftp://ftp.example.org/pub", "ftp://ftp.example.org/pub"},
      {"http://www.example.org/", "news:comp.lang", "news:comp.lang"},
      {"http://www.example.org/", "//cdn.example.net/lib", "//cdn.example.net/lib"},
      {"http://www.example.org/", "javascript:go('a')", "javascript:go('a')"},
      // Both host forms of a start site without "www." lead into the mirror.
      {"http://example.org/", "http://www.example.org/x.htm", mirror + "/x.htm"},
      {"http://example.org/", "http://example.org/x.htm", mirror + "/x.htm"},
      {"http://example.org/", "/x.htm", mirror + "/x.htm"},
  };
  for (const auto& c : cases) {
    SiteHosts hosts = SiteHostsOf(c.start);
    std::string actual = LocalizeLine(anchor(c.link), hosts, kHostFolder);
    EXPECT_EQ(actual, anchor(c.expected)) << "start " << c.start << ", link " << c.link;
    // Localising again leaves what the first time wrote.
    EXPECT_EQ(LocalizeLine(actual, hosts, kHostFolder), actual) << "again: " << c.link;
  }
}

TEST(LocalizeLine, ValueFindingAndPassRulesAcrossALine) {
  SiteHosts hosts = SiteHostsOf("http://www.example.org/");
  const std::string mirror = std::string("file://") + kHostFolder;
  struct Case {
    const char* what;
    std::string line;
    std::string expected;
  };
  const Case cases[] = {
      {"a fragment stops pass 1 for the line, later passes still apply",
       "<a href=\"#top\">t</a> <a href=\"docs\">d</a> <a href=\"/x/\">r</a>",
       "<a href=\"#top\">t</a> <a href=\"docs\">d</a> <a href=\"" + mirror + "/x/\">r</a>"},
      {"a script call stops pass 1 too", "<a href=\"JavaScript:x()\">j</a><a href='docs'>",
       "<a href=\"JavaScript:x()\">j</a><a href='docs'>"},
      {"later values move with earlier rewrites",
       "<A HREF=\"a\">1</A><a Href='b/'>2</a><a href=c>3</a>",
       "<A HREF=\"a/autoname.htm\">1</A><a Href='b/autoname.htm'>2</a><a href=c/autoname.htm>3</a>"},
      {"an unquoted value that runs to the line's end is passed over", "<a href=docs", "<a href=docs"},
      {"an unquoted value takes a later quoted attribute's text", "<a href=docs title=\"about\">",
       "<a href=docs title=\"about/autoname.htm\">"},
      {"an empty unquoted value is passed over", "<a href>x</a>", "<a href>x</a>"},
      {"rooted sources", "<img src=\"/img/a.gif\"><img src=/b.gif alt=b>",
       "<img src=\"" + mirror + "/img/a.gif\"><img src=" + mirror + "/b.gif alt=b>"},
      {"a scheme-relative source is another site", "<script src=\"//cdn.example.net/x.js\">",
       "<script src=\"//cdn.example.net/x.js\">"},
      {"rooted links lose their spaces", "<a href=\"/a b.htm\">", "<a href=\"" + mirror + "/ab.htm\">"},
      {"the start site in text", "See http://www.example.org and http://example.org.au too",
       "See " + mirror + " and http://example.org.au too"},
      {"a line without links", "plain text", "plain text"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(LocalizeLine(c.line, hosts, kHostFolder), c.expected) << c.what << "\n  line: " << c.line;
}

TEST(RewriteQueryLinks, OnlyMirrorLinksGetStoredQueryNames) {
  SiteHosts hosts = SiteHostsOf("http://www.example.org/");
  struct Case {
    const char* line;
    const char* expected;
  };
  const Case cases[] = {
      {"<a href=\"p.php?a=1&b=2\">", "<a href=\"p.php_a=1_b=2.html\">"},
      {"<a href=\"p.PHP?a=1\">", "<a href=\"p.PHP_a=1\">"},  // the stored name's test is case-sensitive
      {"<a href=\"x.pl?q\"><a href=\"y.cgi?q\">", "<a href=\"x.pl_q.html\"><a href=\"y.cgi_q.html\">"},
      {"<a href=\"http://www.example.net/p.php?a=1\">", "<a href=\"http://www.example.net/p.php?a=1\">"},
      {"<a href=\"p.php_a=1.html\">", "<a href=\"p.php_a=1.html\">"},
  };
  for (const auto& c : cases) EXPECT_EQ(RewriteQueryLinks(c.line, hosts), c.expected) << c.line;
}

TEST(LocalizePage, RewritesEveryNonEmptyLineAndEndsLinesWithCrLf) {
  test::TempFolder folder;
  std::string page = folder.write("www.example.org/index.htm", "<a href=\"docs\">\n\n<img src=\"/i.gif\">");
  SiteHosts hosts = SiteHostsOf("http://www.example.org/");
  std::string hostFolder = folder.file("www.example.org");
  ASSERT_TRUE(LocalizePage(hosts, page, hostFolder).ok());
  EXPECT_EQ(folder.read("www.example.org/index.htm"),
            "<a href=\"docs/autoname.htm\">\r\n\r\n<img src=\"file://" + hostFolder + "/i.gif\">\r\n");
}

TEST(LocalizePage, MissingPageIsAnError) {
  test::TempFolder folder;
  Status done = LocalizePage(SiteHostsOf("http://h/"), folder.file("gone.htm"), folder.path());
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.error().code, ErrorCode::Io);
}

}  // namespace
}  // namespace korvex::mirror
