// Loading the page-type list; see page_type_list.h.
#include "analysis/page_type_list.h"

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::analysis {

PageTypeList::PageTypeList(const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    m_text.push_back('|');
    m_text.append(line);
  }
}

Result<PageTypeList> PageTypeList::load(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  return PageTypeList(splitLines(*content));
}

}  // namespace korvex::analysis
