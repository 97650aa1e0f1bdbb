// Rebasing the "file://" links of an exported copy into relative links.
#include "mirror/file_link_rebaser.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace korvex::mirror {
namespace {

// One "../" is added per folder between the host folder and the page, so a page in a/b/c gets
// three. Ten folders still get ten steps, but eleven give an empty prefix.
TEST(RelativePrefix, OneStepPerFolderBelowTheHostFolderUpToTen) {
  struct Case {
    std::string page;
    const char* prefix;
  };
  const std::string host = "/e/www.example.org";
  const Case cases[] = {
      {host + "/index.htm", ""},
      {host + "/a/index.htm", "../"},
      {host + "/a/b/c/index.htm", "../../../"},
      {host + "/1/2/3/4/5/6/7/8/9/10/x.htm", "../../../../../../../../../../"},
      {host + "/1/2/3/4/5/6/7/8/9/10/11/x.htm", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RelativePrefixOf(c.page, host), c.prefix) << c.page;
}

TEST(RebaseLine, MirrorLinksBecomeRelativeOtherAddressesStay) {
  const std::string mirror = "/home/u/Download/www.example.org";
  struct Case {
    std::string line;
    const char* prefix;
    std::string expected;
  };
  const Case cases[] = {
      {"<a href=\"file://" + mirror + "/a/b.htm\">", "../", "<a href=\"../a/b.htm\">"},
      {"<a href=\"file://" + mirror + "/autoname.htm\">", "", "<a href=\"autoname.htm\">"},
      {"<a href=\"file://" + mirror + "\\docs\\autoname.htm\">", "../../", "<a href=\"../../docs\\autoname.htm\">"},
      {"<a href=\"file://" + mirror + "/x//y.htm\">", "", "<a href=\"x/y.htm\">"},
      {"<a href=\"file://" + mirror + "/a.htm\"> <a href=\"http://www.example.net/x\">", "",
       "<a href=\"a.htm\"> <a href=\"http://www.example.net/x\">"},
      {"<img src=file://" + mirror + "/i.gif><img src=file://" + mirror + "/j.gif>", "../",
       "<img src=../i.gif><img src=../j.gif>"},
      {"<a href=\"file:///elsewhere/x.htm\">", "../", "<a href=\"file:///elsewhere/x.htm\">"},
      {"<a href=\"http://www.example.net//x\">", "../", "<a href=\"http://www.example.net//x\">"},
  };
  for (const auto& c : cases) EXPECT_EQ(RebaseLine(c.line, mirror, c.prefix), c.expected) << c.line;
}

// The page lies in docs below the copy's host folder, so its prefix is "../". The links name the
// mirror folder, not the copy. The read-back shows that every rewritten line ends in CRLF, the
// last one included.
TEST(RebaseFileLinks, RewritesPageOfTheCopy) {
  test::TempFolder folder;
  std::string mirror = folder.file("Download/www.example.org");
  std::string copy = folder.file("Export/www.example.org");
  std::string page = folder.write("Export/www.example.org/docs/a.htm",
                                  "<a href=\"file://" + mirror + "/index.htm\">\n<img src=\"file://" + mirror +
                                      "/docs/i.gif\">");
  ASSERT_TRUE(RebaseFileLinks(page, copy, mirror).ok());
  EXPECT_EQ(folder.read("Export/www.example.org/docs/a.htm"),
            "<a href=\"../index.htm\">\r\n<img src=\"../docs/i.gif\">\r\n");
}

}  // namespace
}  // namespace korvex::mirror
