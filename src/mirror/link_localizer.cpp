// The start site's host forms and the localisation of one stored page.
#include "mirror/link_localizer.h"

#include <optional>

#include "analysis/url_resolution.h"
#include "common/web_scheme.h"
#include "common/file_io.h"
#include "common/text.h"
#include "mirror/page_lines.h"

namespace korvex::mirror {

namespace {

// With no start host every link counts as foreign. Otherwise either host form matches, ignoring
// ASCII case.
bool isStartHost(std::string_view host, const SiteHosts& hosts) {
  if (hosts.host.empty()) return false;
  return equalsIgnoreCaseAscii(host, hosts.host) || equalsIgnoreCaseAscii(host, hosts.alternativeHost);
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
  if (const std::size_t scheme = WebSchemeLength(text); scheme != 0)
    hostAndPath = text.substr(scheme);
  else if (startsWithIgnoreCaseAscii(text, "www."))
    hostAndPath = text;
  else
    return !analysis::HasOtherScheme(text);
  // The host runs up to the first "/", "?", "#" or back-slash, so a port stays part of it:
  // "example.org:8080" does not match "example.org".
  std::string_view host = hostAndPath.substr(0, hostAndPath.find_first_of("/?#\\"));
  return isStartHost(host, hosts);
}

// The page is read whole, and both the localised text and the original go to
// stagePageTextIfChanged, which decides what is staged.
Result<std::optional<StagedPage>> StageLocalizedPage(const std::string& pagePath, const PageInMirror& page,
                                                     const MirrorIndex& index) {
  auto original = readWholeFile(pagePath);
  if (!original) return original.error();
  return stagePageTextIfChanged(pagePath, LocalizePageText(*original, page, index), *original);
}

// Staging and then putting the staged text is what lets the page stay untouched when a step fails.
Status LocalizePage(const std::string& pagePath, const PageInMirror& page, const MirrorIndex& index) {
  return putStagedIfAny(StageLocalizedPage(pagePath, page, index));
}

}  // namespace korvex::mirror
