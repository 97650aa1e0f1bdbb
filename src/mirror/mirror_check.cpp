// The mirror check; see mirror_check.h.
#include "mirror/mirror_check.h"

#include <filesystem>
#include <set>

#include "analysis/url_resolution.h"
#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "mirror/local_links.h"
#include "model/local_paths.h"
#include "mirror/mirror_localizer.h"
#include "mirror/page_links.h"

namespace korvex::mirror {
namespace {

namespace fs = std::filesystem;

// The path part of a local link: the query and the fragment cut off, "%XX" decoded.
std::string pathOfLink(std::string_view link) {
  // "a%20b.htm?x#y" gives "a b.htm". Decoding comes after the cut, so an encoded "%23" or "%3F"
  // stays part of the file name.
  const std::size_t end = link.find_first_of("?#");
  return PercentDecoded(link.substr(0, end));
}

// An empty reply means the path exists and is not a folder. A status error counts as a missing
// file, and so does a link whose target does not exist.
std::string whyFileIsMissing(const fs::path& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (error || !fs::exists(status)) return "missing file";
  if (fs::is_directory(status)) return "names a folder, not a file";
  return {};
}

}  // namespace

// Blanks and control bytes are trimmed from both ends first. `isLocal` may be null; it is set only
// for links that name the disk.
std::string WhyLinkIsBroken(std::string_view link, const std::string& pagePath, bool* isLocal) {
  if (isLocal) *isLocal = false;
  std::size_t first = 0;
  while (first < link.size() && static_cast<unsigned char>(link[first]) <= 0x20) ++first;
  std::string_view text = link.substr(first);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.remove_suffix(1);
  if (text.empty() || text[0] == '#') return {};
  if (startsWithIgnoreCaseAscii(text, "file:")) {
    if (isLocal) *isLocal = true;
    std::string_view rest = text.substr(5);
    if (rest.rfind("//", 0) == 0) rest.remove_prefix(2);
    if (startsWithIgnoreCaseAscii(rest, "localhost/")) rest.remove_prefix(9);
    if (rest.empty() || rest[0] != '/') return "not a full path";
    return whyFileIsMissing(fs::path(pathOfLink(rest)));
  }
  // Web links, protocol-relative links and other schemes are neither checked nor local.
  if (analysis::HasOtherScheme(text) || startsWithIgnoreCaseAscii(text, "http://") ||
      startsWithIgnoreCaseAscii(text, "https://") || text.rfind("//", 0) == 0)
    return {};
  if (isLocal) *isLocal = true;
  // A rooted link opened from disk names a path from the file system's root.
  if (text[0] == '/') return whyFileIsMissing(fs::path(pathOfLink(text)));
  const std::string path = pathOfLink(text);
  if (path.empty()) return {};  // "?x" alone: the page itself
  // A relative path is resolved against the page's folder and normalised, so "../img/a.png" is
  // looked up beside the page's parent folder.
  return whyFileIsMissing((fs::path(pagePath).parent_path() / path).lexically_normal());
}

// Addresses without a stored path, files that are neither pages nor style sheets, repeated files
// and unreadable files are skipped without being counted.
MirrorCheck CheckMirror(const std::string& projectFolder, const std::vector<std::string>& onDisk,
                        std::string_view pageTypes) {
  MirrorCheck check;
  std::set<std::string> seen;  // a page listed twice is read once
  for (const std::string& address : onDisk) {
    if (address.empty()) continue;
    auto stored = model::StoredFilePath(projectFolder, address);
    if (!stored) continue;
    const bool page = IsPageFile(*stored, pageTypes);
    if ((!page && !IsStyleSheetFile(*stored)) || !seen.insert(*stored).second) continue;
    auto text = readWholeFile(*stored);
    if (!text) continue;
    ++(page ? check.pages : check.styleSheets);
    // This relies on the stored path beginning with the project folder and one separator.
    const std::string relativePage = stored->substr(projectFolder.size() + 1);
    const auto visit = [&](PageLinkSpan span) {
      const std::string_view link = std::string_view(*text).substr(span.start, span.end - span.start);
      bool local = false;
      std::string why = WhyLinkIsBroken(link, *stored, &local);
      // Non-local links are counted as online unless they are empty or fragment-only.
      if (!local) {
        if (!link.empty() && link[0] != '#') ++check.onlineLinks;
        return;
      }
      ++check.localLinks;
      if (!why.empty()) check.broken.push_back({relativePage, std::string(link), std::move(why)});
    };
    if (page)
      ForEachPageLink(*text, visit);
    else
      ForEachStyleLink(*text, 0, visit);
  }
  return check;
}

// "p/site.kvx" gives "p/site.check.txt". A dot before the last "/" is not treated as an extension:
// "my.dir/site" gives "my.dir/site.check.txt".
std::string CheckReportPath(std::string_view projectFile) {
  std::string path(projectFile);
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) path.resize(dot);
  return path + ".check.txt";
}

// One summary line, then one tab-separated line for each broken link (page, link, reason), written
// in one atomic step.
Status WriteCheckReport(const std::string& path, const MirrorCheck& check) {
  std::string out = "Mirror check: " + std::to_string(check.pages) + " pages, " + std::to_string(check.localLinks) +
                    " local links, " + std::to_string(check.broken.size()) + " broken, " +
                    std::to_string(check.onlineLinks) + " left online\n";
  for (const BrokenLink& broken : check.broken) {
    // A tab or line break inside a link would break the columns.
    std::string link = broken.link;
    for (char& c : link)
      if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    out.append(broken.page).append("\t").append(link).append("\t").append(broken.why).append("\n");
  }
  return writeFileAtomically(path, out);
}

std::string CheckSummaryLine(const MirrorCheck& check, std::string_view reportPath,
                             const settings::LanguageTable& language) {
  // %1: the broken links, %2: the pages checked.
  std::string line = language.entry(texts::kMirrorCheck2PagesBrokenLocal);
  // Only the first occurrence of each mark is replaced, so a mark missing from the language text
  // simply leaves the count out.
  for (const auto& [mark, count] : {std::pair{std::string_view("%1"), std::to_string(check.broken.size())},
                                    std::pair{std::string_view("%2"), std::to_string(check.pages)}})
    if (const auto at = line.find(mark); at != std::string::npos) line.replace(at, mark.size(), count);
  // The report path is named only when there is something listed in it.
  if (!check.broken.empty()) line.append(" (").append(language.entry(texts::kListedIn)).append(" ").append(reportPath).append(")");
  return line;
}

}  // namespace korvex::mirror
