#include "analysis/document_analysis.h"

#include <gtest/gtest.h>

namespace korvex::analysis {
namespace {

TEST(DocumentAnalysis, ChoosesByTheExtensionOfTheMirrorPath) {
  const std::string types = "|htm|html|shtml|php|asp|";
  using enum DocumentAnalysis;
  struct Case { const char* path; bool parseSwf; PageOrigin origin; DocumentAnalysis expected; };
  const Case cases[] = {
      {"www.example.org/index.html", false, PageOrigin::Stream, Page},
      {"www.example.org/A.HTM", false, PageOrigin::Stream, Page},
      {"www.example.org/page.htm_x=1", false, PageOrigin::Stream, Page},
      {"www.example.org/show.php_id=5.html", false, PageOrigin::Stream, Page},
      {"www.example.org/pic.gif", false, PageOrigin::Stream, None},
      {"www.example.org/readme", false, PageOrigin::Stream, None},
      {"www.example.org/noext.", false, PageOrigin::Stream, None},
      {"www.example.org/site.css", false, PageOrigin::Stream, StyleSheet},
      {"www.example.org/site.css", false, PageOrigin::StartPage, None},
      {"www.example.org/nav.swf", false, PageOrigin::Stream, None},
      {"www.example.org/nav.swf", true, PageOrigin::Stream, Flash},
      {"www.example.org/nav.swf", true, PageOrigin::StartPage, None},
      {"www.example.org/index.htm", false, PageOrigin::StartPage, Page},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseDocumentAnalysis(c.path, types, c.parseSwf, c.origin), c.expected) << c.path;
  EXPECT_EQ(AnalysisExtension("h/page.HTM_x=1"), "htm");
}

}  // namespace
}  // namespace korvex::analysis
