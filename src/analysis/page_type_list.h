// The extensions of the files that are tokenised as pages: "|" + line 1 + "|" + line 2 ...
// of the data file "Data/parser.db", asked by substring.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::analysis {

class PageTypeList {
 public:
  PageTypeList() = default;
  explicit PageTypeList(const std::vector<std::string>& lines);

  // Reads the data file (one extension a line). Errors: Io.
  static Result<PageTypeList> load(const std::string& path);

  // True when `extension` occurs anywhere in the list text; an empty extension never does.
  bool contains(std::string_view extension) const {
    return !extension.empty() && m_text.find(extension) != std::string::npos;
  }
  const std::string& text() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace korvex::analysis
