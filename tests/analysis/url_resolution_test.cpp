/*
 * Tests the address helpers applied to found links. They tell absolute links from relative ones
 * and spot foreign schemes, find the host, and decide whether an address names a folder. They also
 * join a link to its page, remove dot pieces, doubled slashes and one repeated folder, and name a
 * file for a folder address. FormsOfFoundLink combines these into a tested and a stored form, and
 * FoundLinkResolver must give the same two forms while reusing what it learned of the last base.
 */
#include "analysis/url_resolution.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace korvex::analysis {
namespace {

// One input and the single string expected from it.
struct Case {
  std::string input;
  std::string expected;
};
// A link, the page address it was found on, and the joined result.
struct LinkCase {
  std::string link;
  std::string base;
  std::string expected;
};

TEST(UrlResolution, IsAbsoluteLink) {
  struct Row {
    std::string link;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{{"http://host/a.htm", true},
                                          {"HTTP://Host/", true},
                                          {"www.example.org/a.htm", true},
                                          {"WWW.example.org", true},
                                          {"page.htm?go=http://x", true},
                                          {"a/www_x.htm", false},
                                          {"https://host/", true},
                                          {"HTTPS://Host/a.htm", true},
                                          {"page.htm?go=https://x", true},
                                          {"../a.htm", false},
                                          {"", false}})
    EXPECT_EQ(IsAbsoluteLink(row.link), row.expected) << row.link;
}

TEST(UrlResolution, AbsoluteFormAddsTheSchemeOnlyToWwwLinks) {
  for (const auto& row : std::vector<Case>{{"www.example.org/a.htm", "http://www.example.org/a.htm"},
                                           {"WWW.Example.org", "http://WWW.Example.org"},
                                           {"http://www.example.org/", "http://www.example.org/"},
                                           {"x/www.a", "x/www.a"}})
    EXPECT_EQ(AbsoluteForm(row.input), row.expected) << row.input;
}

TEST(UrlResolution, HostOf) {
  // The host is everything between :// and the next slash, port included; without a scheme it is
  // empty.
  for (const auto& row : std::vector<Case>{{"http://host", "host"},
                                           {"http://host/a/b.htm", "host"},
                                           {"http://Host:8080/", "Host:8080"},
                                           {"http://", ""},
                                           {"https://host/a/b.htm", "host"},
                                           {"HTTPS://Host:8443", "Host:8443"},
                                           {"https://", ""},
                                           {"abc", ""}})
    EXPECT_EQ(HostOf(row.input), row.expected) << row.input;
}

TEST(UrlResolution, IsFolderAddress) {
  struct Row {
    std::string address;
    bool expected;
  };
  // A last segment without a dot names a folder. A dot before "?" makes it a file, so show?id=5 is
  // a folder and show.php?id=5 is not. The host alone and the empty string also count as folders.
  for (const auto& row : std::vector<Row>{{"http://host", true},
                                          {"http://www.example.org", true},
                                          {"http://host/", true},
                                          {"http://host/docs", true},
                                          {"http://host/a.b/", true},
                                          {"http://host/show?id=5", true},
                                          {"http://host/show.php?id=5", false},
                                          {"http://host/a/page.htm", false},
                                          {"", true}})
    EXPECT_EQ(IsFolderAddress(row.address), row.expected) << row.address;
}

TEST(UrlResolution, ResolveRelativeLink) {
  // Rooted links are only put on the host. Relative ones are joined to the base's folder and then
  // cleaned: "." and ".." pieces go and backslashes become slashes. Spaces go, doubled slashes go
  // (even one in a query), and a repeated folder like a/a is cut once. The scheme is written in
  // lower case and the host as given.
  for (const auto& row : std::vector<LinkCase>{
           {"/a.htm", "http://host", "http://host/a.htm"},
           {"/a/../b//c.htm", "http://host/x/y.htm", "http://host/a/../b//c.htm"},  // rooted: left alone
           {"x.htm", "http://host/a/page.htm", "http://host/a/x.htm"},
           {"x.htm", "http://host/a", "http://host/a/x.htm"},
           {"x.htm", "http://host/a/", "http://host/a/x.htm"},
           {"x.htm", "http://host", "http://host/x.htm"},
           {"./x.htm", "http://host/a/", "http://host/a/x.htm"},  // a "." piece names its own folder
           {"a/a/b.htm", "http://host/", "http://host/a/b.htm"},
           {"..\\img\\x.gif", "http://host/a/b.htm", "http://host/img/x.gif"},
           {"../../x.htm", "http://host/a/b/c/", "http://host/a/x.htm"},
           {"my  pic.gif", "http://host/a/", "http://host/a/mypic.gif"},
           {"sub//x.htm", "http://host/a/", "http://host/a/sub/x.htm"},
           {"go?to=http://x", "http://host/", "http://host/go?to=http:/x"},
           {"x.htm", "HTTP://Host/A/", "http://Host/A/x.htm"},
       })
    EXPECT_EQ(ResolveRelativeLink(row.link, row.base), row.expected) << row.link << " on " << row.base;
}

TEST(UrlResolution, ResolveRelativeLinkTakesTheCallersFolderDecision) {
  // The third argument overrides IsFolderAddress, making a.b a folder and dir a file.
  EXPECT_EQ(ResolveRelativeLink("x.htm", "http://host/a.b", true), "http://host/a.b/x.htm");
  EXPECT_EQ(ResolveRelativeLink("x.htm", "http://host/dir", false), "http://host/x.htm");
}

TEST(UrlResolution, ResolveDotSegments) {
  for (const auto& row : std::vector<Case>{
           {"http://host/a/b/../c.htm", "http://host/a/c.htm"},
           {"http://host/a/b/../../c.htm", "http://host/c.htm"},
           {"http://host/a/../../../c.htm", "http://host/c.htm"},
           {"http://host/a/b/c/d/e/../../../../../x.htm", "http://host/a/../x.htm"},
           {"http://host/x//y.htm", "http://host/x/y.htm"},
           {"http://host/dir/file..htm", "http://host/dir/file..htm"},
           {"http://host/dir/..", "http://host/dir/.."},
           {"HTTP://Host/A.htm", "http://Host/A.htm"},
           {"http://host/go?to=http://x", "http://host/go?to=http:/x"},
           {"http://host/a b/c  d.htm", "http://host/ab/cd.htm"},
           {"http://host\\a\\..\\b.htm", "http://host/b.htm"},
           {"http://host/../x.htm", "http://host/x.htm"},
           {"http://host/a/b/../c/../d.htm", "http://host/a/c/../d.htm"},  // only the first run
           {"http://host/x///y", "http://host/x//y"},
           {"", "http://"},
           // "." pieces name their own folder; a page reached as d/./p.htm links like d/p.htm.
           {"http://host/d/./p.htm", "http://host/d/p.htm"},
           {"http://host/d/././p.htm", "http://host/d/p.htm"},
           {"http://host/s/d/./../../c.css", "http://host/c.css"},
           {"http://host/d/.", "http://host/d/"},
           {"http://host/d/.htaccess", "http://host/d/.htaccess"},
           {"http://host/a.b/./c", "http://host/a.b/c"},
       })
    EXPECT_EQ(ResolveDotSegments(row.input), row.expected) << row.input;
}

TEST(UrlResolution, ResolveDotSegmentsHoldsAnyNumberOfPieces) {
  // After 150 folders, two ".." pieces cancel only d148 and d149.
  std::string deep = "http://host";
  for (int i = 0; i < 150; ++i) deep += "/d" + std::to_string(i);
  std::string expected = "http://host";
  for (int i = 0; i < 148; ++i) expected += "/d" + std::to_string(i);
  EXPECT_EQ(ResolveDotSegments(deep + "/../../x.htm"), expected + "/x.htm");
}

TEST(UrlResolution, CollapseRepeatedSegment) {
  // Where two neighbouring folders are equal, one copy is removed, from the last such pair when
  // there are several. The comparison is case-sensitive, and ".." pairs and the final segment are
  // left out. In a/a///x the last pair is two empty pieces, so the a/a pair survives.
  for (const auto& row : std::vector<Case>{
           {"http://host/a/a/b.htm", "http://host/a/b.htm"},
           {"http://host/a/a/a/b.htm", "http://host/a/a/b.htm"},
           {"http://www.example.com/abc/abc/x.htm", "http://www.example.com/abc/x.htm"},
           {"http://host/a/b/a/b.htm", "http://host/a/b/a/b.htm"},
           {"http://host/a/a/b/b/c.htm", "http://host/a/a/b/c.htm"},  // the last pair wins
           {"http://host/../../x.htm", "http://host/../../x.htm"},    // ".." pairs do not count
           {"http://host/a/a//x.htm", "http://host/a//x.htm"},
           {"http://host/a/a///x.htm", "http://host/a/a///x.htm"},  // an empty pair wins, removes nothing
           {"http://host/A/a/x.htm", "http://host/A/a/x.htm"},
           {"http://host/x/x", "http://host/x/x"},  // the last segment is no piece
           {"", ""},
       })
    EXPECT_EQ(CollapseRepeatedSegment(row.input), row.expected) << row.input;
}

TEST(UrlResolution, CollapseRepeatedSegmentHoldsAnyNumberOfPieces) {
  // The repeated pair sits after 30 other folders.
  std::string prefix = "http://host";
  for (int i = 0; i < 30; ++i) prefix += "/d" + std::to_string(i);
  EXPECT_EQ(CollapseRepeatedSegment(prefix + "/z/z/x.htm"), prefix + "/z/x.htm");
}

TEST(UrlResolution, ToFileAddress) {
  // A folder address gets /autoname.htm appended, even after a query; a file address only loses
  // the spaces of its last segment. A missing scheme is added, and HTTP is lower-cased.
  for (const auto& row : std::vector<Case>{
           {"http://host", "http://host/autoname.htm"},
           {"http://host/docs", "http://host/docs/autoname.htm"},
           {"http://host/docs/", "http://host/docs/autoname.htm"},
           {"http://host/docs/a b.htm", "http://host/docs/ab.htm"},
           {"http://host/show?id=5", "http://host/show?id=5/autoname.htm"},
           {"http://host/show.php?id=5", "http://host/show.php?id=5"},
           {"http://www.example.org", "http://www.example.org/autoname.htm"},
           {"http://www.example.org/", "http://www.example.org/autoname.htm"},
           {"host/a.htm", "http://host/a.htm"},
           {"HTTP://Host", "http://Host/autoname.htm"},
           {"http://host/a b/c.htm", "http://host/a b/c.htm"},  // only the last segment loses spaces
           {"", "http:///autoname.htm"},
       })
    EXPECT_EQ(ToFileAddress(row.input), row.expected) << row.input;
}

TEST(UrlResolution, HasOtherScheme) {
  struct Row {
    std::string link;
    bool expected;
  };
  // A word starting with a letter and ending in ":" counts as a scheme, unless it is http or https
  // in any case. Leading blanks are skipped and a drive letter counts, but a slash before the
  // colon or a leading digit rules it out.
  for (const auto& row : std::vector<Row>{{"https://host/", false},
                                          {"HTTPS://host/", false},
                                          {"httpx://host/", true},
                                          {"ftp://host/f.zip", true},
                                          {"mailto:a@www.example.org", true},
                                          {"JavaScript:void(0)", true},
                                          {"news:comp.lang", true},
                                          {"data:image/png;base64,xx", true},
                                          {"  tel:+123", true},
                                          {"c:/page.htm", true},
                                          {"http://host/", false},
                                          {"HTTP://host/", false},
                                          {"page.htm", false},
                                          {"dir/a:b.htm", false},
                                          {"/go?u=https://x", false},
                                          {"1a:b", false},
                                          {"", false}})
    EXPECT_EQ(HasOtherScheme(row.link), row.expected) << row.link;
}

TEST(UrlResolution, FormsOfFoundLink) {
  struct Row {
    std::string link;
    std::string base;
    bool baseIsFolder;
    std::string tested;
    std::string stored;
  };
  for (const auto& row : std::vector<Row>{
           {"http://www.example.net/a.htm", "http://host/", true, "http://www.example.net/a.htm",
            "http://www.example.net/a.htm"},
           {"www.example.org/a/a/../b.htm", "http://host/", true, "http://www.example.org/a/a/../b.htm",
            "http://www.example.org/a/b.htm"},
           {"HTTP://Host/x//y.htm", "http://host/", true, "HTTP://Host/x//y.htm", "http://Host/x/y.htm"},
           {"/a/../b.htm", "http://host/dir/p.htm", false, "http://host/a/../b.htm", "http://host/b.htm"},
           {"b.htm", "http://host/dir/p.htm", false, "http://host/dir/b.htm", "http://host/dir/b.htm"},
           {"./b.htm", "http://host/dir/", true, "http://host/dir/b.htm", "http://host/dir/b.htm"},
           // http:// only inside the query: resolved as the relative link it is
           {"go.php?to=http://x.org/", "http://host/dir/", true, "http://host/dir/go.php?to=http:/x.org/",
            "http://host/dir/go.php?to=http:/x.org/"},
           {"/out?u=www.x.org", "http://host/dir/", true, "http://host/out?u=www.x.org",
            "http://host/out?u=www.x.org"},
           {"www.example.org:8080/a.htm", "http://host/", true, "http://www.example.org:8080/a.htm",
            "http://www.example.org:8080/a.htm"},
           // blanks and control bytes before the scheme are no part of the address
           {"\x19\t http://x.org/a//b.htm", "http://host/", true, "http://x.org/a//b.htm", "http://x.org/a/b.htm"},
       }) {
    // baseIsFolder is taken from the row, not worked out from the base.
    auto forms = FormsOfFoundLink(row.link, row.base, row.baseIsFolder);
    ASSERT_TRUE(forms.has_value()) << row.link;
    EXPECT_EQ(forms->tested, row.tested) << row.link;
    EXPECT_EQ(forms->stored, row.stored) << row.link;
  }
}

TEST(UrlResolution, FormsOfFoundLinkRefusesOtherSchemesAndEmptyLinks) {
  // Foreign schemes and the empty link give no forms at all, so nothing can be offered for them.
  for (const char* link : {"mailto:me@www.example.org", "javascript:go('http://x')", "ftp://host/a.zip",
                           "news:alt.test", "data:text/html,x", ""})
    EXPECT_FALSE(FormsOfFoundLink(link, "http://host/", true).has_value()) << link;
}

TEST(UrlResolution, StartPageStoresRootedLinksUnresolved) {
  // With resolveRootedStored false, a rooted link keeps its ".." in the stored form too.
  auto forms = FormsOfFoundLink("/a/../b.htm", "http://host/", true, /*resolveRootedStored=*/false);
  ASSERT_TRUE(forms.has_value());
  EXPECT_EQ(forms->stored, "http://host/a/../b.htm");
}

// The resolver reuses its storage and skips the rewriting steps that would change
// nothing; it must give FormsOfFoundLink's forms for every link, in any order of calls.
TEST(UrlResolution, ResolverGivesTheFormsOfFoundLink) {
  // The pieces mix scheme spellings, slashes, dots, blanks, backslashes and foreign-scheme words,
  // so random joins reach each rewriting step and each refusal. The bases include empty and
  // scheme-less ones.
  static const char* const kPieces[] = {"http://", "HTTP://", "https://", "HtTpS://", "www.", "WwW.", "/", "//", "../", "./", ".", "..",
                                        "a", "a/", "b/", "dir", " ", "\\", "x.htm", ":", "mailto:", "?", "=",
                                        "#", "\t", "host", "a-folder-with-a-rather-long-name/"};
  static const char* const kBases[] = {"http://host/dir/p.htm", "http://host/", "http://host", "http://h/a/a/",
                                       "HTTP://Host//x/../y.htm", "", "garbage", "http://host/dir/./p.htm",
                                       "https://host/dir/p.htm", "https://h/a/a/", "HTTPS://Host//x/../y.htm"};
  std::mt19937 random(4711);
  FoundLinkResolver resolver;
  for (int round = 0; round < 20000; ++round) {
    std::string link;
    // Each link has 0 to 7 pieces, so the empty link is tried too; the sizeof division yields the
    // element count.
    for (std::size_t n = random() % 8; n > 0; --n) link += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    const std::string base = kBases[random() % (sizeof kBases / sizeof kBases[0])];
    const bool baseIsFolder = random() % 2;
    // One round in four keeps rooted links unresolved in the stored form.
    const bool resolveRooted = random() % 4 != 0;
    const auto forms = FormsOfFoundLink(link, base, baseIsFolder, resolveRooted);
    // resolve's result must match whether FormsOfFoundLink gave forms; only then are the two
    // strings compared.
    ASSERT_EQ(resolver.resolve(link, base, baseIsFolder, resolveRooted), forms.has_value()) << link << " on " << base;
    if (!forms) continue;
    ASSERT_EQ(resolver.tested(), forms->tested) << link << " on " << base;
    ASSERT_EQ(resolver.stored(), forms->stored) << link << " on " << base;
  }
}

// The resolver keeps what it learned of the last base: a base of the same length that
// differs in a single byte, wherever it stands, must be learned again.
TEST(UrlResolution, ResolverNoticesEveryChangeOfTheBase) {
  FoundLinkResolver resolver;
  for (std::size_t size = 8; size <= 70; ++size) {
    std::string base = "http://h/";
    while (base.size() < size) base += "d/";
    base.resize(size);
    // Index 7 is the first byte after "://", so every byte of the host and path is changed once.
    for (std::size_t at = 7; at < size; ++at) {
      std::string changed = base;
      changed[at] = 'x';
      // Base, changed, base: the resolver must notice the change and then learn the first base
      // back.
      for (const std::string* page : {&base, &changed, &base})
        for (const char* link : {"a.htm", "../b.htm", "/c.htm"}) {
          const auto forms = FormsOfFoundLink(link, *page, true);
          ASSERT_TRUE(forms.has_value() && resolver.resolve(link, *page, true)) << link << " on " << *page;
          ASSERT_EQ(resolver.tested(), forms->tested) << link << " on " << *page;
          ASSERT_EQ(resolver.stored(), forms->stored) << link << " on " << *page;
        }
    }
  }
}

}  // namespace
}  // namespace korvex::analysis
