/*
 * Tests for turning typed or pasted text into a crawl start address. normalizeStartAddress adds a
 * scheme and a trailing slash, and sets autoSub. depthLimitFor derives a depth limit from the
 * normalised URL. The file also covers the project file extension, the www prefix, and when
 * clipboard text is accepted for the site dialog or the wizard. Each test walks a table of cases
 * and streams the input into failed expectations.
 */
#include "project/start_address.h"

#include <gtest/gtest.h>

namespace korvex::project {
namespace {

TEST(StartAddress, Normalisation) {
  struct Case {
    const char* typed;
    const char* url;
    bool autoSub;
    int depth;
  };
  const Case cases[] = {
      {"host", "http://host/", true, 5},
      {"www.host.org", "http://www.host.org/", true, 5},
      {"http://host/", "http://host/", true, 5},
      {"http://host/docs", "http://host/docs/", true, 6},
      {"http://host/docs/", "http://host/docs/", true, 6},
      {"http://host/a b/my page.htm", "http://host/a b/mypage.htm", false, 6},
      {"http://host/a/b.htm", "http://host/a/b.htm", false, 6},
      {"HTTP://host/x", "HTTP://host/x/", true, 6},  // the scheme test is on the lower-cased text
      // An https address keeps its scheme; the depth counts the same slashes.
      {"https://host", "https://host/", true, 5},
      {"HTTPS://host/", "https://host/", true, 5},
      {"https://host/docs", "https://host/docs/", true, 6},
      {"https://host/a b/my page.htm", "https://host/a b/mypage.htm", false, 6},
  };
  for (const auto& c : cases) {
    auto n = normalizeStartAddress(c.typed);
    EXPECT_EQ(n.url, c.url) << c.typed;
    EXPECT_EQ(n.autoSub, c.autoSub) << c.typed;
    EXPECT_EQ(depthLimitFor(n.url), c.depth) << c.typed;
  }
}

TEST(StartAddress, ProjectExtensionAndWww) {
  // Any extension is replaced, whatever its case, by ".kxp". A dot in a folder name, as in
  // "/d.x/", is not taken as an extension.
  EXPECT_EQ(withProjectExtension("/d/project1"), "/d/project1.kxp");
  EXPECT_EQ(withProjectExtension("/d/project1.txt"), "/d/project1.kxp");
  EXPECT_EQ(withProjectExtension("/d/project1.KXP"), "/d/project1.kxp");
  EXPECT_EQ(withProjectExtension("/d/project1.kxp"), "/d/project1.kxp");
  EXPECT_EQ(withProjectExtension("/d.x/project1"), "/d.x/project1.kxp");
  // A bare name with no folder part comes back unchanged, with no extension added.
  EXPECT_EQ(withProjectExtension("project1"), "project1");
  EXPECT_EQ(withWwwPrefix("http://host/"), "http://www.host/");
  EXPECT_EQ(withWwwPrefix("host/"), "www.host/");
  EXPECT_EQ(withWwwPrefix("https://host/"), "https://www.host/");
}

}  // namespace
// Clipboard text is returned unchanged, case included, when a marker starts no later than the 20th
// character and the text is shorter than 200 characters. The site dialog accepts the http, https
// and www rows, but not "http:/" or plain words. The wizard rows accept "http" and "www" but not
// "host.org".
TEST(StartAddress, ClipboardTextBecomesTheStartAddress) {
  struct Case {
    std::string clipboard;
    bool wizard;
    std::string expected;  // "" when the clipboard is not taken
  };
  const std::string longText = "http://host/" + std::string(188, 'a');  // 200 characters
  const Case cases[] = {
      {"http://host/page.htm", false, "http://host/page.htm"},
      {"abcd http://host/", false, "abcd http://host/"},  // marker at position 5
      {"Www.Host.org", false, "Www.Host.org"},            // case kept, compared lower-cased
      {"HTTPS://host/", false, "HTTPS://host/"},
      {std::string(19, 'x') + "http://h/", false, std::string(19, 'x') + "http://h/"},  // position 20
      {std::string(20, 'x') + "http://h/", false, ""},  // position 21: too far
      {longText, false, ""},
      {longText.substr(0, 199), false, longText.substr(0, 199)},
      {"just some words", false, ""},
      {"http:/", false, ""},
      {"see http text", true, "see http text"},  // the wizard only looks for "http"
      {"www", true, "www"},
      {"host.org", true, ""},
  };
  for (const auto& c : cases) {
    std::string got = c.wizard ? clipboardStartAddress(c.clipboard, kWizardMarkers)
                               : clipboardStartAddress(c.clipboard, kSiteDialogMarkers);
    EXPECT_EQ(got, c.expected) << c.clipboard;
  }
}

}  // namespace korvex::project
