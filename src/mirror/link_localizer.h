// Rewriting the links of one stored page so that the mirror browses from disk: folder
// links get "autoname.htm", query links the names their files were stored under, rooted
// links and absolute links to the start site become "file://" links into the mirror.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "mirror/page_lines.h"

namespace korvex::mirror {

// The start site's two host forms. `host` is the start address's text from character 8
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
// absolute "http://" (or "www.") link to one of the start site's two host forms. Links
// of another scheme (mailto:, ftp:, https:, file: ...), protocol-relative links ("//")
// and absolute links to other sites are not.
bool LeadsIntoMirror(std::string_view link, const SiteHosts& hosts);

// Gives every "href" value of the line that leads into the mirror the stored name of its
// query document: "?" and "&" become "_", and ".html" is appended when the value holds
// ".php?", ".asp?", ".cgi?", ".php3?", ".aspx?" or ".pl?", as the stored file's name has
// it. Values that lead elsewhere keep their text.
std::string RewriteQueryLinks(std::string_view line, const SiteHosts& hosts);

// The five passes over one non-empty line: folder links, rooted links (href, then src),
// query links, and the start site's addresses into `hostFolder` (the page's host folder,
// an absolute path).
std::string LocalizeLine(std::string_view line, const SiteHosts& hosts, std::string_view hostFolder);

// Rewrites the page at `pagePath` in place: every non-empty line through LocalizeLine,
// then the lines written back, each ended by CR LF. Errors: Io with the page's path; the
// page is then left as it was.
Status LocalizePage(const SiteHosts& hosts, const std::string& pagePath, std::string_view hostFolder);
// Its first half: the new text beside the page, or nothing when no line changes. The
// page itself is left as it is until putStagedPage.
Result<std::optional<StagedPage>> StageLocalizedPage(const SiteHosts& hosts, const std::string& pagePath,
                                                     std::string_view hostFolder);

}  // namespace korvex::mirror
