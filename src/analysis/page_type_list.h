// The extensions of the files that are tokenised as pages: "|" + line 1 + "|" + line 2 ...
// of the data file "Data/parser.db", asked entry by entry.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::analysis {

// True when `extension` is a whole entry of `listText` ("|htm|html|..."). A substring test
// would take "js" for "jsp" and "c" for "cgi", and tokenise scripts and sources as pages;
// an empty extension is never an entry.
bool ListsPageType(std::string_view listText, std::string_view extension);

class PageTypeList {
 public:
  PageTypeList() = default;
  explicit PageTypeList(const std::vector<std::string>& lines);

  // Reads the data file (one extension a line). Errors: Io.
  static Result<PageTypeList> load(const std::string& path);

  // True when `extension` is one of the list's entries; an empty extension never is.
  bool contains(std::string_view extension) const { return ListsPageType(m_text, extension); }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace korvex::analysis
