// Rebasing "file://" links of an exported copy to relative links.
#include "mirror/file_link_rebaser.h"

#include <algorithm>

#include "common/text.h"
#include "mirror/page_lines.h"

namespace korvex::mirror {

namespace {

// Pages deeper than this get no prefix at all (see RelativePrefixOf).
constexpr int kMaxRebaseDepth = 10;

// Searching resumes after the inserted text, so a replacement that itself contains `from` cannot
// make the loop run forever.
void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  std::size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    pos += to.size();
  }
}

bool isLinkEnd(char c) { return c == '"' || c == '\'' || c == ' ' || c == '<' || c == '>' || c == '\t'; }

}  // namespace

// The page's own separator is subtracted. With the copy host "/x/host" (2 separators),
// "/x/host/b.htm" gives 3-2-1 = 0 and so no prefix, while "/x/host/a/b.htm" gives 1 and so "../".
std::string RelativePrefixOf(std::string_view pagePath, std::string_view copyHostFolder) {
  auto separators = [](std::string_view path) { return std::count(path.begin(), path.end(), '/'); };
  long depth = separators(pagePath) - separators(copyHostFolder) - 1;
  std::string prefix;
  if (depth >= 1 && depth <= kMaxRebaseDepth)
    for (long i = 0; i < depth; ++i) prefix.append("../");
  return prefix;
}

std::string RebaseLine(std::string_view line, std::string_view mirrorHostFolder, std::string_view prefix) {
  std::string result(line);
  if (result.find("file://") == std::string::npos) return result;
  std::string base = "file://" + std::string(mirrorHostFolder);
  std::size_t i = 0;
  // A match needs one more character after the base to act as its separator, so a base that ends
  // the line is left as it is.
  while (i + base.size() < result.size()) {
    char separator = result[i + base.size()];
    if ((separator != '/' && separator != '\\') ||
        !equalsIgnoreCaseAscii(std::string_view(result).substr(i, base.size()), base)) {
      ++i;
      continue;
    }
    // The doubled separators are cleaned in the rebased link only, so that other
    // addresses on the line ("http://...") keep their "//".
    std::size_t end = i + base.size() + 1;
    while (end < result.size() && !isLinkEnd(result[end])) ++end;
    std::string rest = result.substr(i + base.size() + 1, end - (i + base.size() + 1));
    rest.insert(0, prefix);
    replaceAll(rest, "//", "/");
    replaceAll(rest, "\\\\", "/");
    replaceAll(rest, "/\\", "/");
    result.replace(i, end - i, rest);
    // Scanning goes on after the rewritten text, so a prefix or link is never rebased twice.
    i += rest.size();
  }
  return result;
}

// The prefix depends only on the page's depth, so it is computed once and used for every line
// before the whole page is written back.
Status RebaseFileLinks(const std::string& pagePath, std::string_view copyHostFolder,
                       std::string_view mirrorHostFolder) {
  auto lines = readPageLines(pagePath);
  if (!lines) return lines.error();
  std::string prefix = RelativePrefixOf(pagePath, copyHostFolder);
  for (auto& line : *lines) line = RebaseLine(line, mirrorHostFolder, prefix);
  return writePageLines(pagePath, *lines);
}

}  // namespace korvex::mirror
