// The mirror's check of itself: every local link of every stored page (relative, rooted
// and "file://" links) must name a file that exists. The broken ones are listed in a
// report beside the project ("<project>.check.txt": page, link, why).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "settings/language_table.h"

namespace korvex::mirror {

struct BrokenLink {
  std::string page;  // the stored page's path, relative to the project folder
  std::string link;  // the link as the page writes it
  std::string why;
};

struct MirrorCheck {
  std::int32_t pages = 0;        // stored pages read
  std::int64_t localLinks = 0;   // links that name a file of the disk
  std::int64_t onlineLinks = 0;  // links left to the web (http and other schemes)
  std::vector<BrokenLink> broken;
  std::int32_t styleSheets = 0;  // stored style sheets read (their url() and @import values)
};

// Why a local link of the page stored at `pagePath` (a full path) does not lead to a
// file: empty when it does, or when the link is not local (a web address, another
// scheme, a fragment of the page itself). `isLocal` tells which links were local.
std::string WhyLinkIsBroken(std::string_view link, const std::string& pagePath, bool* isLocal = nullptr);

// Checks the stored pages and style sheets of the downloaded addresses `onDisk` below
// `projectFolder`; `pageTypes` ("|htm|html|...") tells pages from other files. Unreadable
// files are passed over.
MirrorCheck CheckMirror(const std::string& projectFolder, const std::vector<std::string>& onDisk,
                        std::string_view pageTypes);

// "<project>.check.txt" beside the project file ("site.kxp" -> "site.check.txt").
std::string CheckReportPath(std::string_view projectFile);

// The report: a first line with the counts, then one line per broken link, its page, link
// and reason separated by tabs. Written through a temporary file. Errors: Io.
Status WriteCheckReport(const std::string& path, const MirrorCheck& check);

// The one line a completion summary shows, in the table's language (1:247, 1:248): the
// pages checked, the broken links and where they are listed.
std::string CheckSummaryLine(const MirrorCheck& check, std::string_view reportPath,
                             const settings::LanguageTable& language);

}  // namespace korvex::mirror
