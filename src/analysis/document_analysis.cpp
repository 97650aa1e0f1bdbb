// The choice of analysis for a stored document, by the extension of its mirror path.
#include "analysis/document_analysis.h"

#include "analysis/flash_links.h"
#include "analysis/html_tokenizer.h"
#include "analysis/page_type_list.h"
#include "analysis/text_links.h"
#include "common/text.h"
#include "project/project_settings.h"

namespace korvex::analysis {

// The last dot of the whole path is taken, so "a.tar.gz" gives "gz", and a path with no dot at all
// gives the empty string.
std::string AnalysisExtension(std::string_view relativeMirrorPath) {
  const std::size_t dot = relativeMirrorPath.rfind('.');
  if (dot == std::string_view::npos) return {};
  // The text is lower-cased before the cut, so "a.PHP_id=2" gives "php"; "a._x" leaves nothing and
  // is then given no analysis.
  std::string extension = toLowerAscii(relativeMirrorPath.substr(dot + 1));
  const std::size_t underscore = extension.find('_');
  if (underscore != std::string::npos) extension.resize(underscore);
  return extension;
}

DocumentAnalysis ChooseDocumentAnalysis(std::string_view relativeMirrorPath, std::string_view pageTypeList,
                                        bool parseSwf, PageOrigin origin) {
  const std::string extension = AnalysisExtension(relativeMirrorPath);
  if (extension.empty()) return DocumentAnalysis::None;
  // The page test comes first, so a page-type list that names "css" makes such files pages rather
  // than style sheets.
  if (ListsPageType(pageTypeList, extension)) return DocumentAnalysis::Page;
  // A start page is only ever tokenized as a page; if its type is anything else, it is not scanned
  // at all.
  if (origin == PageOrigin::StartPage) return DocumentAnalysis::None;
  // This is a substring test, so an extension such as "scss" also counts as a style sheet.
  if (extension.find("css") != std::string::npos) return DocumentAnalysis::StyleSheet;
  if (parseSwf && extension.find("swf") != std::string::npos) return DocumentAnalysis::Flash;
  return DocumentAnalysis::None;
}

AnalysisOutcome AnalyseStoredDocument(const StoredDocument& document, std::string_view pageTypeList,
                                      const project::ProjectSettings& settings, TCDSParser& parser, PageLinkHandler& handler, LinkOfferer& offerer) {
  AnalysisOutcome outcome;
  // A project that is not a site gets the default outcome, kind None, and its file is never
  // opened.
  if (!settings.isSite()) return outcome;
  outcome.kind = ChooseDocumentAnalysis(document.relativeMirrorPath, pageTypeList, settings.parseSwf, document.origin);
  switch (outcome.kind) {
    case DocumentAnalysis::Page:
      // The handler is set to this document's address and origin and attached before ParseFile
      // runs, so the events it raises are resolved against this page.
      offerer.NoteParsedPage(document.fullPath);
      handler.beginPage(document.address, document.origin);
      handler.attachTo(parser);
      outcome.status = parser.ParseFile(document.fullPath);
      break;
    case DocumentAnalysis::StyleSheet:
      outcome.status = ScanStyleSheet(document.fullPath, document.address, offerer);
      break;
    case DocumentAnalysis::Flash:
      outcome.status = ScanFlashFile(document.fullPath, document.address, offerer);
      break;
    case DocumentAnalysis::None:
      break;
  }
  return outcome;
}

}  // namespace korvex::analysis
