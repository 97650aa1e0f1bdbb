/*
 * Tests for the crawl filters that decide which found links go into the URL queue and with what
 * size limits. Each test writes a site project file into a temporary folder, then has the filters
 * read its only-from-site flag and file type table before asking them about addresses. The filters
 * share the fixture's settings, queue and page-type list, and later changes to the settings take
 * effect without a reload. The flag and the table are re-read only when reloadOnlyFromSite or
 * LoadFileTypeTable is called.
 */
#include "crawl/crawl_filters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace korvex::crawl {
namespace {

// Body of the Retri files section: six categories in a fixed order, each with its extension list
// and Min/Max limits, all lines ending in CRLF. Each list ends in ";" because an item after the
// last ";" is not read, so Text gives 21 rows, Graph 16, Video 17, Audio 10, Arch 14 and Other 6.
const char* const kDefaultTypes =
    "Retri All=0\r\n"
    "Text=html;htm;shtml;ehtml;css;asp;aspx;jsp;stm;stml;idc;htx;txt;text;xsp;xml;rxml;cfm;wml;php;php3;\r\n"
    "Min_text=0\r\nMax_text=0\r\n"
    "Graph=gif;jpg;jpeg;tif;tiff;xbm;fif;bmp;png;ipx;jp2;j2c;j2k;wbmp;lwf;swf;\r\n"
    "Min_graph=2\r\nMax_graph=500\r\n"
    "Video=mpg;avi;ani;mpeg;mov;fli;flc;viv;rm;ram;rv;asf;asx;wmv;m1v;m2v;vob;\r\n"
    "Min_video=0\r\nMax_video=0\r\n"
    "Audio=wav;riff;mp3;mid;mp2;m3u;ra;voc;wma;ape;\r\n"
    "Min_audio=0\r\nMax_audio=0\r\n"
    "Arch=zip;arc;gz;z;arj;lha;lay;lei;rar;cab;tar;pak;ace;jar;\r\n"
    "Min_arch=0\r\nMax_arch=0\r\n"
    "Other=js;css;ssi;vbs;dtd;xsl;\r\n"
    "Min_other=0\r\nMax_other=0\r\n";

// A site project file with the sections the filters read, and filters over it.
class Filters : public ::testing::Test {
 protected:
  // Starts as a site project at level 5 whose file limits crawling to the start site, with the
  // default type lists.
  void SetUp() override {
    m_settings.kind = project::kKindSite;
    m_settings.startUrl = "http://www.example.org/";
    m_settings.scanLevel = 5;
    writeProject("1", kDefaultTypes);
  }

  // Writes a complete project file and points the settings at it. An empty onlyFromSite leaves out
  // the whole section, and retriFiles is pasted in as written. The Level scan section always says
  // 5, whatever m_settings.scanLevel holds.
  void writeProject(const std::string& onlyFromSite, const std::string& retriFiles) {
    std::string text = "[Path to project]\r\npath=x\r\n[Start URL]\r\nurl=" + m_settings.startUrl + "\r\n";
    if (!onlyFromSite.empty()) text += "[Only from site]\r\nparametr=" + onlyFromSite + "\r\n";
    text += "[Ignore URLs]\r\nurls=\r\n[Retri files]\r\n" + retriFiles + "[Level scan]\r\nLevel=5\r\n";
    m_settings.projectPath = m_folder.write("site.kxp", text);
    m_settings.projectFolder = m_folder.path();
  }
  // Reads both parts of the project file the filters depend on; most tests call this before
  // offering links.
  void load() {
    ASSERT_TRUE(m_filters.reloadOnlyFromSite().ok());
    ASSERT_TRUE(m_filters.LoadFileTypeTable().ok());
  }

  test::TempFolder m_folder;
  project::ProjectSettings m_settings;
  model::UrlQueue m_queue;
  // Extensions the filters treat as pages, which are also the script types whose parameter queries
  // are accepted.
  analysis::PageTypeList m_pageTypes{std::vector<std::string>{"htm", "html", "shtml", "php", "asp"}};
  // Declared last because it is built from the three members above, and members are constructed in
  // declaration order.
  CrawlFilters m_filters{m_settings, m_queue, m_pageTypes};
};

// Only the first offer is queued. Duplicates are found while ignoring case and spaces, and the
// entry keeps the spelling of the first offer, marked as waiting.
TEST_F(Filters, OfferLinkQueuesOnceIgnoringCaseAndSpaces) {
  load();
  EXPECT_TRUE(m_filters.OfferLink("http://example.org/A.htm", "http://example.org/A.htm"));
  EXPECT_FALSE(m_filters.OfferLink("http://example.org/a.htm", "http://example.org/a.htm"));
  EXPECT_FALSE(m_filters.OfferLink("http://example.org/a .htm", "http://example.org/a.htm"));
  EXPECT_EQ(m_queue.count(), 1);
  EXPECT_EQ(m_queue.address(0), "http://example.org/A.htm");
  EXPECT_EQ(m_queue.mark(0), model::kWaiting);
}

// The first argument is checked against the queue and the second is stored, so two differently
// written forms of one address both get in.
TEST_F(Filters, OfferLinkTestsOneFormAndStoresTheOther) {
  load();
  EXPECT_TRUE(m_filters.OfferLink("http://www.example.org/a/../b.htm", "http://www.example.org/b.htm"));
  EXPECT_EQ(m_queue.address(0), "http://www.example.org/b.htm");
  // The queue test looks at the tested form only.
  EXPECT_TRUE(m_filters.OfferLink("http://www.example.org/x/../b.htm", "http://www.example.org/b.htm"));
  EXPECT_EQ(m_queue.count(), 2);
}

// All three addresses are queued, but the to-fetch count covers only the page and the
// extension-less path, since exe is in no type list.
TEST_F(Filters, OfferLinkRaisesTheToFetchCountForWantedTypesOnly) {
  load();
  ASSERT_TRUE(m_filters.OfferLink("http://example.org/a.htm", "http://example.org/a.htm"));
  ASSERT_TRUE(m_filters.OfferLink("http://example.org/a.exe", "http://example.org/a.exe"));
  ASSERT_TRUE(m_filters.OfferLink("http://example.org/dir", "http://example.org/dir"));
  EXPECT_EQ(m_queue.count(), 3);
  EXPECT_EQ(m_queue.counters().toFetchCount, 2);
}

// An ignore item must equal the whole address, case and query included. The empty item blocks
// nothing, as the NO.htm and query rows pass.
TEST_F(Filters, IgnoreListComparesWholeAddressesCaseSensitively) {
  m_settings.ignoreList = {"http://example.org/no.htm", ""};
  load();
  EXPECT_FALSE(m_filters.OfferLink("http://example.org/no.htm", "http://example.org/no.htm"));
  EXPECT_TRUE(m_filters.OfferLink("http://example.org/NO.htm", "http://example.org/NO.htm"));
  EXPECT_TRUE(m_filters.OfferLink("http://example.org/no.htm?x", "http://example.org/no.htm?x"));
  // An item names the document under either scheme.
  EXPECT_FALSE(m_filters.OfferLink("https://example.org/no.htm", "https://example.org/no.htm"));
  // The ignore list is read at each offer, so the change needs no reload, and an https item also
  // blocks the http address.
  m_settings.ignoreList = {"https://example.org/secure.htm"};
  EXPECT_FALSE(m_filters.OfferLink("http://example.org/secure.htm", "http://example.org/secure.htm"));
}

TEST_F(Filters, BothSchemesOfTheStartSiteAreOneSite) {
  load();
  for (const std::string start : {"http://www.example.org/", "https://www.example.org/", "HTTPS://example.org/"}) {
    m_settings.startUrl = start;
    EXPECT_TRUE(m_filters.IsSameSite("https://example.org/x.htm")) << start;
    EXPECT_TRUE(m_filters.IsSameSite("http://www.example.org/x.htm")) << start;
    EXPECT_FALSE(m_filters.IsSameSite("https://forum.example.org/")) << start;
    EXPECT_FALSE(m_filters.IsSameSite("https://example.org:8443/")) << start;
  }
  // Each scheme's address is an entry of its own (the right one is fetched); the
  // dispatcher later finds the second one's document on disk.
  EXPECT_TRUE(m_filters.OfferLink("https://example.org/a.htm", "https://example.org/a.htm"));
  EXPECT_TRUE(m_filters.OfferLink("http://example.org/a.htm", "http://example.org/a.htm"));
  // The duplicate check ignores case, so this matches the https entry offered first.
  EXPECT_FALSE(m_filters.OfferLink("HTTPS://example.org/A.htm", "https://example.org/A.htm"));
  EXPECT_EQ(m_queue.count(), 2);
}

// With an https start, http addresses are compared as if they shared its scheme, for both the
// directory and the depth checks.
TEST_F(Filters, BelowStartAndDepthTreatBothSchemesAlike) {
  m_settings.scanOnDeep = true;
  m_settings.scanLevel = 3;
  m_settings.startUrl = "https://host/dir/";
  load();
  EXPECT_TRUE(m_filters.IsBelowStart("http://host/dir/a.htm"));
  EXPECT_TRUE(m_filters.IsBelowStart("https://host/dir/sub/a.htm"));
  EXPECT_FALSE(m_filters.IsBelowStart("https://host/other/a.htm"));
  EXPECT_TRUE(m_filters.IsWithinLevel("https://host/dir/a.htm"));
  EXPECT_TRUE(m_filters.IsWithinLevel("http://host/dir/a.htm"));
  EXPECT_FALSE(m_filters.IsWithinLevel("https://host/dir/sub/a.htm"));
}

TEST_F(Filters, SameSite) {
  load();
  struct Row {
    std::string address;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{{"http://example.org/x.htm", true},
                                          {"http://www.example.org/", true},
                                          {"HTTP://WWW.Example.ORG/a", true},
                                          {"http://example.org", true},
                                          {"http://forum.example.org/", false},
                                          {"http://example.org:8080/", false},
                                          {"http://www.www.example.org/", false},
                                          {"http://", false},
                                          {"", false}})
    EXPECT_EQ(m_filters.IsSameSite(row.address), row.expected) << row.address;
}

// Only the exact text "0" turns the limit off; a missing section, "00" or "no" leave it on. With
// the limit off, other.net counts as the same site.
TEST_F(Filters, OnlyFromSiteFlagIsTakenFromTheFile) {
  struct Row {
    std::string value;  // empty: the section is missing
    bool limitOn;
  };
  for (const auto& row : std::vector<Row>{{"0", false}, {"1", true}, {"", true}, {"00", true}, {"no", true}}) {
    writeProject(row.value, kDefaultTypes);
    ASSERT_TRUE(m_filters.reloadOnlyFromSite().ok());
    EXPECT_EQ(m_filters.IsSameSite("http://other.net/"), !row.limitOn) << "parametr=" << row.value;
  }
}

// A rewritten file changes nothing until reloadOnlyFromSite reads it again.
TEST_F(Filters, OnlyFromSiteChangeTakesEffectAtReload) {
  load();
  EXPECT_FALSE(m_filters.OfferLink("http://other.net/a.htm", "http://other.net/a.htm"));
  writeProject("0", kDefaultTypes);  // the options dialog rewrote the file
  ASSERT_TRUE(m_filters.reloadOnlyFromSite().ok());
  EXPECT_TRUE(m_filters.OfferLink("http://other.net/a.htm", "http://other.net/a.htm"));
}

// The second reload fails on a missing file, and the flag stays off as read by the first reload.
TEST_F(Filters, ReloadOfAnUnreadableFileFailsAndKeepsTheFlag) {
  writeProject("0", kDefaultTypes);
  ASSERT_TRUE(m_filters.reloadOnlyFromSite().ok());
  m_settings.projectPath = m_folder.file("missing.kxp");
  EXPECT_FALSE(m_filters.reloadOnlyFromSite().ok());
  EXPECT_FALSE(m_filters.onlyFromSite());
}

// The site comes from the start URL at each call, so changing it moves the site with no reload.
TEST_F(Filters, StartAddressChangeMovesTheSite) {
  load();
  EXPECT_FALSE(m_filters.IsSameSite("http://other.net/"));
  m_settings.startUrl = "http://Other.net/dir/";
  EXPECT_TRUE(m_filters.IsSameSite("http://other.net/"));
}

// Plain extensions are compared as written, an address ending in "/" counts as autoname.htm, and a
// path with no dot is wanted. For a script address with a parameter, the text before "?" is
// lower-cased and checked against the page types, which include php and asp but not cgi or jsp.
TEST_F(Filters, IsWantedType) {
  load();
  struct Row {
    std::string address;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{
           {"http://host/page.htm", true},
           {"http://host/PAGE.HTM", false},  // case-sensitive
           {"http://host/", true},           // autoname.htm
           {"http://host/dir", true},
           {"http://host/show?id=5", true},
           {"http://host/page.asp?x", false},  // "asp?x" looked up whole
           {"http://host/page.asp?id=1", true},
           {"http://host/page.php?id=12", true},
           {"http://host/page.PHP?id=12", true},  // the prefix is lower-cased
           {"http://host/run.cgi?id=12", false},  // cgi is not in the lists
           {"http://host/go.jsp?id=12", false},
           {"http://host/a.exe", false},
           {"http://host/a.css", true},
           {"http://host/a.tar.gz", true},
           {"http://host/a.", false},
           // A query that is no script's keeps the type of the path before it.
           {"http://host/_static/pydoctheme.css?2022.1", true},
           {"http://host/a.css?v=2", true},
           {"http://host/a.exe?v=2", false},
           {"http://host/a.asp?v", false},
       })
    EXPECT_EQ(m_filters.IsWantedType(row.address), row.expected) << row.address;
}

// Either fetching all files or a known-links project makes every type wanted. In a known-links
// project even scan level 0 lets a deep address through.
TEST_F(Filters, EverythingIsWantedWhenAllFilesAreFetchedOrInKnownLinkProjects) {
  load();
  m_settings.downloadAllFiles = true;
  EXPECT_TRUE(m_filters.IsWantedType("http://host/a.exe"));
  m_settings.downloadAllFiles = false;
  m_settings.kind = project::kKindKnownLinks;
  EXPECT_TRUE(m_filters.IsWantedType("http://host/a.exe"));
  m_settings.scanLevel = 0;
  EXPECT_TRUE(m_filters.IsWithinLevel("http://host/a/b/c/d.exe"));
}

// The level counts the host as one step: at 2, a file in the root passes but one in a directory
// does not. At 1, even the root fails.
TEST_F(Filters, IsWithinLevel) {
  m_settings.scanLevel = 2;
  struct Row {
    std::string address;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{{"http://host/a.htm", true},
                                          {"http://host/", true},
                                          {"http://host", true},
                                          {"http://host/dir/a.htm", false},
                                          {"http://host/dir", false}})
    EXPECT_EQ(m_filters.IsWithinLevel(row.address), row.expected) << row.address;
  m_settings.scanLevel = 1;
  EXPECT_FALSE(m_filters.IsWithinLevel("http://host/"));
}

// The start's host and directory only need to occur in the address, so dir2 passes. Non-page types
// such as gif pass anywhere, the host is compared case-sensitively, and an empty address passes.
TEST_F(Filters, IsBelowStart) {
  m_settings.startUrl = "http://host/dir/";
  m_settings.scanOnDeep = true;
  struct Row {
    std::string address;
    bool expected;
  };
  for (const auto& row : std::vector<Row>{{"http://host/dir/a.htm", true},
                                          {"http://host/dir2/a.htm", true},  // host/dir occurs in it
                                          {"http://host/other/a.htm", false},
                                          {"http://host/other/", false},  // autoname.htm is a page
                                          {"http://host/img/a.gif", true},
                                          {"http://host/other/p.php_x", false},
                                          {"http://Host/dir/a.htm", false},
                                          {"", true}})
    EXPECT_EQ(m_filters.IsBelowStart(row.address), row.expected) << row.address;
  // A start that names a page is reduced to its directory. With scanOnDeep off the check lets
  // everything through.
  m_settings.startUrl = "http://host/dir/page.htm";
  EXPECT_TRUE(m_filters.IsBelowStart("http://host/dir/sub/a.htm"));
  EXPECT_FALSE(m_filters.IsBelowStart("http://host/a.htm"));
  m_settings.scanOnDeep = false;
  EXPECT_TRUE(m_filters.IsBelowStart("http://host/other/a.htm"));
}

// Rows follow the category order: 21 Text rows come first, so index 21 is gif, the first Graph
// row, carrying its 2 and 500 limits as strings. css is listed under both Text and Other, and find
// returns the earlier Text row.
TEST_F(Filters, LoadFileTypeTableBuildsRowsInCategoryOrder) {
  load();
  const auto& rows = m_filters.fileTypeTable().rows();
  ASSERT_EQ(rows.size(), 21u + 16 + 17 + 10 + 14 + 6);
  EXPECT_EQ(rows.front().extension, "html");
  EXPECT_EQ(rows.front().category, "Text");
  EXPECT_EQ(rows[21].extension, "gif");
  EXPECT_EQ(rows[21].lowerLimit, "2");
  EXPECT_EQ(rows[21].upperLimit, "500");
  EXPECT_EQ(rows.back().extension, "xsl");
  EXPECT_EQ(rows.back().category, "Other");
  EXPECT_EQ(m_filters.fileTypeTable().find("css")->category, "Text");  // first row wins
}

// Limits are parsed as numbers and stored in plain form, so "007" becomes "7" and "+12" becomes
// "12". "htm;html" gives only htm, and "gif;;" gives gif and an empty item, 3 rows in all.
TEST_F(Filters, LoadFileTypeTableReadsLimitsAndListsStrictly) {
  std::string types =
      "Retri All=0\r\nText=htm;html\r\nMin_text=007\r\nMax_text=+12\r\n"
      "Graph=gif;;\r\nMin_graph=0\r\nMax_graph=0\r\nVideo=\r\nMin_video=0\r\nMax_video=0\r\n"
      "Audio=\r\nMin_audio=0\r\nMax_audio=0\r\nArch=\r\nMin_arch=0\r\nMax_arch=0\r\n"
      "Other=\r\nMin_other=0\r\nMax_other=0\r\n";
  writeProject("1", types);
  ASSERT_TRUE(m_filters.LoadFileTypeTable().ok());
  const auto& rows = m_filters.fileTypeTable().rows();
  ASSERT_EQ(rows.size(), 3u);  // "html" after the last ";" is no item; ";;" gives an empty one
  EXPECT_EQ(rows[0].extension, "htm");
  EXPECT_EQ(rows[0].lowerLimit, "7");
  EXPECT_EQ(rows[0].upperLimit, "12");
  EXPECT_EQ(rows[2].extension, "");
}

// 13 is the length of "Min_audio=0\r\n". Each replacement gives an empty, suffixed, space-led or
// too-large value, or drops the key. Every one fails with a conversion error and leaves the loaded
// table as it was.
TEST_F(Filters, AFailedLoadKeepsThePreviousTable) {
  load();
  std::size_t before = m_filters.fileTypeTable().count();
  for (const char* bad : {"Min_audio=\r\n", "Min_audio=1k\r\n", "Min_audio= 1\r\n", "Min_audio=99999999999\r\n", ""}) {
    std::string types = kDefaultTypes;
    types.replace(types.find("Min_audio=0\r\n"), 13, bad);
    writeProject("1", types);
    Status status = m_filters.LoadFileTypeTable();
    ASSERT_FALSE(status.ok()) << bad;
    EXPECT_EQ(status.error().code, ErrorCode::Conversion);
    EXPECT_EQ(m_filters.fileTypeTable().count(), before) << bad;
  }
}

// A set Retri All flag, an empty section or an empty flag value all succeed without touching the
// table.
TEST_F(Filters, LoadFileTypeTableLeavesTheTableWhenAllFilesAreFetched) {
  load();
  std::size_t before = m_filters.fileTypeTable().count();
  for (const char* retri : {"Retri All=1\r\n", "", "Retri All=\r\n"}) {
    writeProject("1", retri);
    ASSERT_TRUE(m_filters.LoadFileTypeTable().ok());
    EXPECT_EQ(m_filters.fileTypeTable().count(), before) << retri;
  }
}

// 29 is the length of the default Other line. The first five categories take 78 rows, so Other
// fills the remaining 222 of the 300: e0 to e221 get in and e299 does not.
TEST_F(Filters, FileTypeTableHoldsAtMost300Rows) {
  std::string list;
  for (int i = 0; i < 350; ++i) list += "e" + std::to_string(i) + ";";
  std::string types = kDefaultTypes;
  types.replace(types.find("Other=js;css;ssi;vbs;dtd;xsl;"), 29, "Other=" + list);
  writeProject("1", types);
  ASSERT_TRUE(m_filters.LoadFileTypeTable().ok());
  EXPECT_EQ(m_filters.fileTypeTable().count(), analysis::FileTypeTable::kCapacity);
  EXPECT_TRUE(m_filters.fileTypeTable().contains("e0"));
  EXPECT_FALSE(m_filters.fileTypeTable().contains("e299"));
}

// 22 is the length of the two default Text limit lines. A root address takes the Text limits
// through autoname.htm, and so does a php address with a parameter. An unknown or upper-cased
// extension gets 0 and 0, and so does every address once all files are fetched.
TEST_F(Filters, SizeLimitsFor) {
  std::string types = kDefaultTypes;
  types.replace(types.find("Min_text=0\r\nMax_text=0"), 22, "Min_text=1\r\nMax_text=64");
  writeProject("1", types);
  load();
  struct Row {
    std::string address;
    SizeLimits expected;
  };
  for (const auto& row : std::vector<Row>{{"http://host/a.gif", {2, 500}},
                                          {"http://host/", {1, 64}},
                                          {"http://host/page.php?id=12", {1, 64}},
                                          {"http://host/a.exe", {0, 0}},
                                          {"http://host/a.GIF", {0, 0}}})
    EXPECT_EQ(m_filters.SizeLimitsFor(row.address), row.expected) << row.address;
  m_settings.downloadAllFiles = true;
  EXPECT_EQ(m_filters.SizeLimitsFor("http://host/a.gif"), (SizeLimits{0, 0}));
}

// Links with any scheme other than http or https are refused before reaching the queue. A relative
// link is resolved against the page address and queued in its resolved form.
TEST_F(Filters, FoundLinksWithOtherSchemesAreNotOffered) {
  load();
  for (const char* link : {"mailto:me@www.example.org", "javascript:open('x.htm')", "ftp://www.example.org/a.zip",
                           "news:comp.lang", "data:text/html,<b>"})
    EXPECT_FALSE(m_filters.offerFoundLink(link, "http://www.example.org/", true)) << link;
  EXPECT_EQ(m_queue.count(), 0);
  EXPECT_TRUE(m_filters.offerFoundLink("a/a/b.htm", "http://www.example.org/", true));
  EXPECT_EQ(m_queue.address(0), "http://www.example.org/a/b.htm");
}

}  // namespace
}  // namespace korvex::crawl
