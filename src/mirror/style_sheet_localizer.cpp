#include "mirror/style_sheet_localizer.h"

#include <optional>

#include "analysis/url_resolution.h"
#include "common/web_scheme.h"
#include "common/file_io.h"
#include "common/text.h"
#include "mirror/page_lines.h"
#include "model/local_paths.h"

namespace korvex::mirror {
namespace {

// The part of an absolute start-site address after its host ("/x/y.gif"), or nothing.
std::optional<std::string_view> pathOnStartSite(std::string_view value, const SiteHosts& hosts) {
  const std::size_t scheme = WebSchemeLength(value);
  if (scheme == 0) return std::nullopt;
  std::string_view rest = value.substr(scheme);
  std::size_t slash = rest.find('/');
  std::string_view host = rest.substr(0, slash);
  for (const std::string* known : {&hosts.host, &hosts.alternativeHost}) {
    if (!known->empty() && equalsIgnoreCaseAscii(host, *known))
      return slash == std::string_view::npos ? std::string_view("/") : rest.substr(slash);
  }
  return std::nullopt;
}

// The stored file of `rootedPath` on the sheet's host, relative to the sheet's folder.
std::string relativeTarget(std::string_view rootedPath, std::string_view sheetRelativePath) {
  const std::string hostFolder(sheetRelativePath.substr(0, sheetRelativePath.find('/')));
  const std::string address = "http://" + hostFolder + std::string(rootedPath);
  std::string stored = model::ToLocalPath(analysis::ToFileAddress(address), false);  // host/...
  std::string target = stored.substr(stored.find('/') + 1);
  // One "../" for every folder of the sheet below the host folder.
  std::size_t depth = 0;
  for (char c : sheetRelativePath.substr(hostFolder.size() + 1))
    if (c == '/') ++depth;
  std::string up;
  for (std::size_t i = 0; i < depth; ++i) up += "../";
  return up + target;
}

}  // namespace

std::string LocalizeStyleSheetText(std::string_view text, const SiteHosts& hosts, std::string_view sheetRelativePath) {
  if (sheetRelativePath.find('/') == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  const std::string lowered = toLowerAscii(text);
  std::size_t pos = 0;
  for (std::size_t at = lowered.find("url(", pos); at != std::string::npos; at = lowered.find("url(", pos)) {
    std::size_t start = at + 4;
    std::size_t close = text.find(')', start);
    if (close == std::string_view::npos) break;
    // The value without blanks and quotes around it.
    std::size_t first = start, last = close;
    while (first < last && (text[first] == ' ' || text[first] == '\t')) ++first;
    while (last > first && (text[last - 1] == ' ' || text[last - 1] == '\t')) --last;
    if (last > first && (text[first] == '"' || text[first] == '\'') && text[last - 1] == text[first]) {
      ++first;
      --last;
    }
    std::string_view value = text.substr(first, last - first);
    std::optional<std::string_view> rooted;
    if (!value.empty() && value[0] == '/' && (value.size() < 2 || value[1] != '/'))
      rooted = value;
    else
      rooted = pathOnStartSite(value, hosts);
    out.append(text.substr(pos, first - pos));
    out.append(rooted ? relativeTarget(*rooted, sheetRelativePath) : std::string(value));
    pos = last;
  }
  out.append(text.substr(pos));
  return out;
}

Result<std::optional<StagedPage>> StageLocalizedStyleSheet(const SiteHosts& hosts, const std::string& sheetPath,
                                                           std::string_view sheetRelativePath) {
  auto original = readWholeFile(sheetPath);
  if (!original) return original.error();
  return stagePageTextIfChanged(sheetPath, LocalizeStyleSheetText(*original, hosts, sheetRelativePath), *original);
}

Status LocalizeStyleSheet(const SiteHosts& hosts, const std::string& sheetPath, std::string_view sheetRelativePath) {
  return putStagedIfAny(StageLocalizedStyleSheet(hosts, sheetPath, sheetRelativePath));
}

}  // namespace korvex::mirror
