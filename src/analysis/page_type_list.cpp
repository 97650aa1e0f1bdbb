// Loading the page-type list; see page_type_list.h.
#include "analysis/page_type_list.h"

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::analysis {

bool ListsPageType(std::string_view listText, std::string_view extension) {
  if (extension.empty()) return false;
  // Every occurrence is tried, not only the first. In "|jsp|js", "js" is first found at 1, where
  // the next byte is "p" and the entry does not end. It is found again at 5, between "|" and the
  // end of the text, so the test succeeds.
  for (std::size_t at = listText.find(extension); at != std::string_view::npos;
       at = listText.find(extension, at + 1)) {
    const std::size_t end = at + extension.size();
    const bool startsEntry = at > 0 && listText[at - 1] == '|';
    const bool endsEntry = end == listText.size() || listText[end] == '|';
    if (startsEntry && endsEntry) return true;
  }
  return false;
}

// Each line gets a leading bar and there is no trailing one, so {"htm", "html"} gives "|htm|html"
// and the end of the text closes the last entry.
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
