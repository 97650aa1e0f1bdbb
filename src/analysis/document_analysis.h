// Which stored documents are analysed, and how: pages are tokenized, style sheets and
// Flash movies (streams only) are scanned, everything else is left alone.
#pragma once

#include <string>
#include <string_view>

#include "analysis/tag_links.h"

namespace korvex::analysis {

enum class DocumentAnalysis { None, Page, StyleSheet, Flash };

// The extension used by the page test: the text after the last "." of the stored file's
// relative mirror path, lower-cased and cut before its first "_" (page.htm_x=1 -> htm).
std::string AnalysisExtension(std::string_view relativeMirrorPath);

// `pageTypeList` is the "|htm|html|..." text of the page types; the test is a substring
// test and an empty extension is never a page. Style sheets ("css" in the extension)
// and Flash movies ("swf", when `parseSwf`) are scanned only for a stream's download.
DocumentAnalysis ChooseDocumentAnalysis(std::string_view relativeMirrorPath, std::string_view pageTypeList,
                                        bool parseSwf, PageOrigin origin);

}  // namespace korvex::analysis
