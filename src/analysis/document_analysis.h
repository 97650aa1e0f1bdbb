// Which stored documents are analysed, and how: pages are tokenized, style sheets and
// Flash movies (streams only) are scanned, everything else is left alone.
#pragma once

#include <string>
#include <string_view>

#include "analysis/tag_links.h"
#include "common/result.h"

// ProjectSettings is declared by tag_links.h.
namespace korvex::analysis {

enum class DocumentAnalysis { None, Page, StyleSheet, Flash };

// The extension used by the page test: the text after the last "." of the stored file's
// relative mirror path, lower-cased and cut before its first "_" (page.htm_x=1 -> htm).
std::string AnalysisExtension(std::string_view relativeMirrorPath);

// `pageTypeList` is the "|htm|html|..." text of the page types; the extension must be one
// of its entries, and an empty extension is never a page. Style sheets ("css" in the extension)
// and Flash movies ("swf", when `parseSwf`) are scanned only for a stream's download.
DocumentAnalysis ChooseDocumentAnalysis(std::string_view relativeMirrorPath, std::string_view pageTypeList,
                                        bool parseSwf, PageOrigin origin);

// A document that a stream (or the start page download) has just stored.
struct StoredDocument {
  std::string fullPath;            // the file on disk
  std::string relativeMirrorPath;  // host/dir/name, decides the analysis
  std::string address;             // the address it was fetched from: the base of its links
  PageOrigin origin = PageOrigin::Stream;
};

struct AnalysisOutcome {
  DocumentAnalysis kind = DocumentAnalysis::None;
  // Io when the file cannot be read, Format for a damaged Flash file. Either way nothing
  // was offered from it and the crawl goes on: the caller counts it as a file without links.
  Status status;
};

// Analyses a stored document of a site project (a known-links project analyses nothing):
// a page is noted to `offerer` as parsed and tokenized with `parser`, whose events
// go to `handler` (set to the document's address and origin); a style sheet or a Flash
// movie is scanned, offering through `offerer`. Runs on the interface thread.
AnalysisOutcome AnalyseStoredDocument(const StoredDocument& document, std::string_view pageTypeList,
                                      const project::ProjectSettings& settings, TCDSParser& parser, PageLinkHandler& handler, LinkOfferer& offerer);

}  // namespace korvex::analysis
