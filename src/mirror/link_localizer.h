// Rewriting the links of one stored page so that the mirror browses from disk (the rules
// are those of local_links.h), and the start site's host forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "mirror/local_links.h"
#include "mirror/page_lines.h"

namespace korvex::mirror {

// The start site's two host forms. `host` is the start address's text after its scheme
// up to the next "/"; `alternativeHost` is `host` less its first four characters when the
// lower-cased host holds "www.", else "www." + `host`; `bareHost` is whichever of the two
// does not hold "www.".
struct SiteHosts {
  std::string host;
  std::string alternativeHost;
  std::string bareHost;
};
SiteHosts SiteHostsOf(std::string_view startUrl);

// True when the link names a document of the mirror: a relative or rooted link, or an
// absolute "http://", "https://" (or "www.") link to one of the start site's two host
// forms. Links of another scheme (mailto:, ftp:, file: ...), protocol-relative links ("//")
// and absolute links to other sites are not.
bool LeadsIntoMirror(std::string_view link, const SiteHosts& hosts);

// Rewrites the stored page at `pagePath` in place: every link value localised
// (LocalizePageText), every other byte kept. Errors: Io with the page's path; the page is
// then left as it was.
Status LocalizePage(const std::string& pagePath, const PageInMirror& page, const MirrorIndex& index);
// Its first half: the new text beside the page, or nothing when no link changes. The
// page itself is left as it is until putStagedPage.
Result<std::optional<StagedPage>> StageLocalizedPage(const std::string& pagePath, const PageInMirror& page,
                                                     const MirrorIndex& index);

}  // namespace korvex::mirror
