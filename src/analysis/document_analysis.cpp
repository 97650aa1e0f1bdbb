// The choice of analysis for a stored document, by the extension of its mirror path.
#include "analysis/document_analysis.h"

#include "common/text.h"

namespace korvex::analysis {

std::string AnalysisExtension(std::string_view relativeMirrorPath) {
  const std::size_t dot = relativeMirrorPath.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension = toLowerAscii(relativeMirrorPath.substr(dot + 1));
  const std::size_t underscore = extension.find('_');
  if (underscore != std::string::npos) extension.resize(underscore);
  return extension;
}

DocumentAnalysis ChooseDocumentAnalysis(std::string_view relativeMirrorPath, std::string_view pageTypeList,
                                        bool parseSwf, PageOrigin origin) {
  const std::string extension = AnalysisExtension(relativeMirrorPath);
  if (extension.empty()) return DocumentAnalysis::None;
  if (pageTypeList.find(extension) != std::string_view::npos) return DocumentAnalysis::Page;
  if (origin == PageOrigin::StartPage) return DocumentAnalysis::None;
  if (extension.find("css") != std::string::npos) return DocumentAnalysis::StyleSheet;
  if (parseSwf && extension.find("swf") != std::string::npos) return DocumentAnalysis::Flash;
  return DocumentAnalysis::None;
}

}  // namespace korvex::analysis
