// The five localisation passes over the lines of a stored page.
#include "mirror/link_localizer.h"

#include <optional>
#include <vector>

#include "analysis/url_resolution.h"
#include "common/text.h"
#include "common/file_io.h"
#include "common/text.h"
#include "mirror/page_lines.h"

namespace korvex::mirror {

namespace {

constexpr std::string_view kFolderFile = "autoname.htm";
constexpr std::string_view kFileScheme = "file://";

// Positions of the attribute word, case-insensitive, at every start from the first
// character up to the line's length less five (so at least one character follows).
std::vector<std::size_t> findAttributeWord(std::string_view line, std::string_view word) {
  std::vector<std::size_t> positions;
  if (line.size() < 5) return positions;
  for (std::size_t i = findIgnoreCaseAscii(line, word); i != std::string_view::npos && i + 5 <= line.size();
       i = findIgnoreCaseAscii(line, word, i + 1))
    positions.push_back(i);
  return positions;
}

struct ValueSpan {
  std::size_t start = 0;
  std::size_t end = 0;  // one past the value
};

// The value of the occurrence at `position`, searched before `rangeEnd` (the next
// occurrence, or the line's end). A quoted value is the text between the first two quote
// characters met before ">" (and before a space when `quotedStopsAtSpace`); otherwise the
// value starts after "=" and spaces four characters on and must end, at ">" or a space,
// inside the range. An empty unquoted value is no value: completing it would write the
// folder name into the tag itself.
std::optional<ValueSpan> findValue(std::string_view line, std::size_t position, std::size_t rangeEnd,
                                   bool quotedStopsAtSpace) {
  std::size_t open = std::string_view::npos;
  for (std::size_t i = position; i < rangeEnd; ++i) {
    char c = line[i];
    if (c == '>' || (quotedStopsAtSpace && c == ' ')) break;
    if (c == '"' || c == '\'') {
      if (open == std::string_view::npos)
        open = i;
      else
        return ValueSpan{open + 1, i};
    }
  }
  std::size_t i = position + 4;
  while (i < rangeEnd && (line[i] == '=' || line[i] == ' ')) ++i;
  std::size_t start = i;
  for (; i < rangeEnd; ++i) {
    if (line[i] == '>' || line[i] == ' ') {
      if (i == start) return std::nullopt;
      return ValueSpan{start, i};
    }
  }
  return std::nullopt;
}

// Walks the occurrences of `word` in `line` in order and lets `rewrite` replace each
// value it wants to change; later positions move with the replaced text. `rewrite`
// returns the new value, or nothing to keep the value, or ends the walk by clearing
// `*keepGoing`.
template <typename Rewrite>
void rewriteValues(std::string& line, std::string_view word, bool quotedStopsAtSpace, Rewrite&& rewrite) {
  std::vector<std::size_t> positions = findAttributeWord(line, word);
  for (std::size_t k = 0; k < positions.size(); ++k) {
    std::size_t rangeEnd = k + 1 < positions.size() ? positions[k + 1] : line.size();
    auto span = findValue(line, positions[k], rangeEnd, quotedStopsAtSpace);
    if (!span) continue;
    std::string_view value = std::string_view(line).substr(span->start, span->end - span->start);
    bool keepGoing = true;
    std::optional<std::string> replacement = rewrite(value, &keepGoing);
    if (!keepGoing) return;
    if (!replacement || *replacement == value) continue;
    std::ptrdiff_t shift = static_cast<std::ptrdiff_t>(replacement->size()) -
                           static_cast<std::ptrdiff_t>(span->end - span->start);
    line.replace(span->start, span->end - span->start, *replacement);
    for (std::size_t later = k + 1; later < positions.size(); ++later)
      positions[later] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(positions[later]) + shift);
  }
}

bool isStartHost(std::string_view host, const SiteHosts& hosts) {
  if (hosts.host.empty()) return false;
  return equalsIgnoreCaseAscii(host, hosts.host) || equalsIgnoreCaseAscii(host, hosts.alternativeHost);
}

// Pass 1: the name after the last "/" completed so that it names a stored file.
std::string completeFolderName(std::string_view value, const SiteHosts& hosts) {
  std::size_t slash = value.rfind('/');
  std::string_view folder = slash == std::string_view::npos ? std::string_view() : value.substr(0, slash + 1);
  std::string_view name = slash == std::string_view::npos ? value : value.substr(slash + 1);
  std::string result(folder);
  bool namesHost = !hosts.host.empty() &&
                   (name == hosts.host || name == hosts.alternativeHost ||
                    (name.size() > 4 && (name.substr(4) == hosts.host || name.substr(4) == hosts.alternativeHost)));
  // A "/" joins the name and "autoname.htm": the mirror's folders are real folders.
  if (namesHost || (!name.empty() && name.find('.') == std::string_view::npos)) {
    result.append(name);
    result.push_back('/');
    result.append(kFolderFile);
  } else if (name.empty()) {
    result.append(kFolderFile);
  } else {
    result.append(name);
  }
  return result;
}

// The stored name of a query document carries ".html" when its address names one of
// these scripts.
bool namesQueryScript(std::string_view value) {
  for (std::string_view marker : {".php?", ".asp?", ".cgi?", ".php3?", ".aspx?", ".pl?"})
    if (value.find(marker) != std::string_view::npos) return true;
  return false;
}

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == ':';
}

// Replaces, case-insensitively, every `address` that is the whole host of the text it
// stands in (the next character cannot continue a host name or start a port), so that
// neither "http://www.example.org.au" nor "http://www.example.org:8080" is taken for the
// start site.
void replaceSiteAddress(std::string& line, std::string_view address, std::string_view replacement) {
  if (address.empty()) return;
  const std::string word = toLowerAscii(address);
  std::size_t i = findIgnoreCaseAscii(line, word);
  while (i != std::string::npos) {
    std::size_t after = i + word.size();
    if (after >= line.size() || !isHostCharacter(line[after])) {
      line.replace(i, word.size(), replacement);
      i = findIgnoreCaseAscii(line, word, i + replacement.size());
    } else {
      i = findIgnoreCaseAscii(line, word, i + 1);
    }
  }
}

void rewriteRootedLinks(std::string& line, std::string_view word, bool quotedStopsAtSpace,
                        const SiteHosts& hosts) {
  if (hosts.bareHost.empty()) return;
  rewriteValues(line, word, quotedStopsAtSpace, [&](std::string_view value, bool*) -> std::optional<std::string> {
    std::string compact = removeSpaces(value);
    // "//host/..." names another site by scheme-relative address, not a rooted path.
    if (compact.empty() || compact[0] != '/' || (compact.size() > 1 && compact[1] == '/')) return std::nullopt;
    return "http://www." + hosts.bareHost + compact;
  });
}

}  // namespace

SiteHosts SiteHostsOf(std::string_view startUrl) {
  SiteHosts hosts;
  hosts.host = std::string(analysis::HostOf(startUrl));
  bool carriesWww = toLowerAscii(hosts.host).find("www.") != std::string::npos;
  hosts.alternativeHost = carriesWww ? hosts.host.substr(4) : "www." + hosts.host;
  hosts.bareHost = carriesWww ? hosts.alternativeHost : hosts.host;
  return hosts;
}

bool LeadsIntoMirror(std::string_view link, const SiteHosts& hosts) {
  std::size_t first = 0;
  while (first < link.size() && static_cast<unsigned char>(link[first]) <= 0x20) ++first;
  std::string_view text = link.substr(first);
  if (text.size() >= 2 && (text[0] == '/' || text[0] == '\\') && (text[1] == '/' || text[1] == '\\')) return false;
  std::string_view hostAndPath;
  if (startsWithIgnoreCaseAscii(text, "http://"))
    hostAndPath = text.substr(7);
  else if (startsWithIgnoreCaseAscii(text, "www."))
    hostAndPath = text;
  else
    return !analysis::HasOtherScheme(text);
  std::string_view host = hostAndPath.substr(0, hostAndPath.find_first_of("/?#\\"));
  return isStartHost(host, hosts);
}

std::string RewriteQueryLinks(std::string_view line, const SiteHosts& hosts) {
  std::string result(line);
  rewriteValues(result, "href", true, [&](std::string_view value, bool*) -> std::optional<std::string> {
    if (value.find_first_of("?&") == std::string_view::npos || !LeadsIntoMirror(value, hosts))
      return std::nullopt;
    std::string named(value);
    for (char& c : named)
      if (c == '?' || c == '&') c = '_';
    if (namesQueryScript(value)) named.append(".html");
    return named;
  });
  return result;
}

std::string LocalizeLine(std::string_view line, const SiteHosts& hosts, std::string_view hostFolder) {
  std::string result(line);
  if (result.empty()) return result;

  // Pass 1: folder links. A fragment or a script call ends the pass for the whole line.
  rewriteValues(result, "href", false, [&](std::string_view value, bool* keepGoing) -> std::optional<std::string> {
    if (value.find('#') != std::string_view::npos ||
        findIgnoreCaseAscii(value, "javascript") != std::string_view::npos) {
      *keepGoing = false;
      return std::nullopt;
    }
    if (!LeadsIntoMirror(value, hosts)) return std::nullopt;
    return completeFolderName(value, hosts);
  });

  // Passes 2 and 3: links rooted at the host become absolute addresses of the start site.
  rewriteRootedLinks(result, "href", false, hosts);
  rewriteRootedLinks(result, "src", true, hosts);

  // Pass 4: query links.
  result = RewriteQueryLinks(result, hosts);

  // Pass 5: the start site's addresses point into the page's host folder.
  if (!hosts.bareHost.empty()) {
    std::string target = std::string(kFileScheme) + std::string(hostFolder);
    replaceSiteAddress(result, "http://www." + hosts.bareHost, target);
    replaceSiteAddress(result, "http://" + hosts.bareHost, target);
  }
  return result;
}

Result<std::optional<StagedPage>> StageLocalizedPage(const SiteHosts& hosts, const std::string& pagePath,
                                                     std::string_view hostFolder) {
  auto original = readWholeFile(pagePath);
  if (!original) return original.error();
  auto lines = splitLines(*original);
  for (auto& line : lines)
    if (!line.empty()) line = LocalizeLine(line, hosts, hostFolder);
  return stagePageLinesIfChanged(pagePath, lines, *original);
}

Status LocalizePage(const SiteHosts& hosts, const std::string& pagePath, std::string_view hostFolder) {
  return putStagedIfAny(StageLocalizedPage(hosts, pagePath, hostFolder));
}

}  // namespace korvex::mirror
