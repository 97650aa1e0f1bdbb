/*
 * Tests how a document's mirror path, the project settings and the page's origin choose an
 * analysis, and what analysing a stored file offers. The first test runs a table of paths through
 * ChooseDocumentAnalysis against one page-type list. The fixture writes each document into its own
 * temporary folder and passes it to AnalyseStoredDocument with one parser, link handler and
 * recording offerer. Because those are shared, the offers from several documents in one test
 * collect in a single vector, in analysis order.
 */
#include "analysis/document_analysis.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

#include <filesystem>

#include "analysis/html_tokenizer.h"
#include "common/file_io.h"
#include "project/project_settings.h"
#include "support/recording_offerer.h"
#include "support/swf_writer.h"

namespace korvex::analysis {
namespace {

TEST(DocumentAnalysis, ChoosesByTheExtensionOfTheMirrorPath) {
  // The list has a bar at each end, so an extension is looked up as a whole entry between bars.
  const std::string types = "|htm|html|shtml|php|asp|jsp|";
  using enum DocumentAnalysis;
  struct Case { const char* path; bool parseSwf; PageOrigin origin; DocumentAnalysis expected; };
  // Style sheets and movies are analysed only when they come from the stream, and movies also need
  // parseSwf. A start page with a page extension is still a Page. A path ending in a bare dot has
  // no extension and gets None.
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
      // Whole entries only: a script is no page because "js" is a piece of "jsp".
      {"www.example.org/_static/jquery.js", false, PageOrigin::Stream, None},
      {"www.example.org/run.sh", false, PageOrigin::Stream, None},
      {"www.example.org/page.jsp", false, PageOrigin::Stream, Page},
      {"www.example.org/_static/theme.css_2022.1.css", false, PageOrigin::Stream, StyleSheet},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseDocumentAnalysis(c.path, types, c.parseSwf, c.origin), c.expected) << c.path;
  // The extension is lower-cased and ends at the first underscore, so "HTM_x=1" gives "htm".
  EXPECT_EQ(AnalysisExtension("h/page.HTM_x=1"), "htm");
}

}  // namespace
}  // namespace korvex::analysis

namespace korvex::analysis {
namespace {

class StoredDocuments : public ::testing::Test {
 protected:
  // The site kind and parseSwf together let pages, sheets and movies all be analysed; the handler
  // is attached once, before any document is parsed.
  StoredDocuments() {
    settings.kind = project::kKindSite;
    settings.parseSwf = true;
    handler.attachTo(parser);
  }

  AnalysisOutcome analyse(const std::string& name, const std::string& content, const std::string& address) {
    const std::string path = m_folder + "/" + name;
    EXPECT_TRUE(writeFileAtomically(path, content).ok());
    return AnalyseStoredDocument({path, "www.example.org/" + name, address, PageOrigin::Stream}, "|htm|html|",
                                 settings, parser, handler, offerer);
  }

  test::TempFolder m_temp;  // one folder per test: tests run in parallel processes
  std::string m_folder = m_temp.path();
  project::ProjectSettings settings;
  test::RecordingOfferer offerer;
  PageLinkHandler handler{settings, offerer};
  TCDSParser parser;
};

TEST_F(StoredDocuments, PagesSheetsAndMoviesOfferTheirLinks) {
  auto page = analyse("a.htm", "<a href=b.htm>", "http://www.example.org/a.htm");
  EXPECT_EQ(page.kind, DocumentAnalysis::Page);
  EXPECT_TRUE(page.status.ok());
  // Only the page's file is recorded as parsed, not the sheet or the movie.
  EXPECT_EQ(offerer.parsedPages, std::vector<std::string>{m_folder + "/a.htm"});

  auto sheet = analyse("s.css", "p{background:url(bg.gif)}", "http://www.example.org/s.css");
  EXPECT_EQ(sheet.kind, DocumentAnalysis::StyleSheet);
  EXPECT_TRUE(sheet.status.ok());

  auto movie = analyse("m.swf", test::swfFile(6, test::swfDoAction(test::swfGetUrl("c.htm")), true),
                       "http://www.example.org/m.swf");
  EXPECT_EQ(movie.kind, DocumentAnalysis::Flash);
  EXPECT_TRUE(movie.status.ok());

  // Each link is resolved against its document's address, and the three documents' offers follow
  // in order.
  EXPECT_EQ(offerer.offers, (std::vector<std::string>{
                                "http://www.example.org/b.htm | http://www.example.org/b.htm",
                                "http://www.example.org/bg.gif | http://www.example.org/bg.gif",
                                "http://www.example.org/c.htm | http://www.example.org/c.htm"}));
}

// Cutting 12 bytes off the compressed movie still makes it a Flash analysis, but the status is a
// Format error and no link is offered.
TEST_F(StoredDocuments, DamagedMovieIsAFileWithoutLinks) {
  const std::string whole = test::swfFile(6, test::swfDoAction(test::swfGetUrl("c.htm")), true);
  auto movie = analyse("m.swf", whole.substr(0, whole.size() - 12), "http://www.example.org/m.swf");
  EXPECT_EQ(movie.kind, DocumentAnalysis::Flash);
  EXPECT_EQ(movie.status.error().code, ErrorCode::Format);
  EXPECT_TRUE(offerer.offers.empty());
}

// A known-links project analyses nothing, even a page, and neither parses nor offers.
TEST_F(StoredDocuments, KnownLinksProjectsAnalyseNothing) {
  settings.kind = project::kKindKnownLinks;
  auto page = analyse("a.htm", "<a href=b.htm>", "http://www.example.org/a.htm");
  EXPECT_EQ(page.kind, DocumentAnalysis::None);
  EXPECT_TRUE(offerer.offers.empty());
  EXPECT_TRUE(offerer.parsedPages.empty());
}

}  // namespace
}  // namespace korvex::analysis
