// Banner cutting: every "468" in the text of the pages analysed in a run becomes "0", so
// width attributes of the classic full-banner size collapse to nothing in the mirror.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::project {
struct ProjectSettings;
}

namespace korvex::mirror {

// `line` with every "468" replaced by "0", scanning left to right without overlap.
std::string cutBannerWidths(std::string_view line);

// Rewrites one page in place: each line cut as above, every line (the last one too)
// ended by CR LF. True when the page was rewritten. Errors: Io with the page's path; the
// page is then left as it was.
Result<bool> CutPageBanners(const std::string& pagePath);

// The end-of-run step: when the project is a site project with `cutBanners` on, cuts every
// page of `parsedPages` (the run's `ParsedPageList`), first to last. The first error ends
// the cutting and is returned for the caller to show; pages cut before stay cut.
// Calling thread: the interface thread, after the run's downloads have stopped.
Status CutBannersAfterRun(const project::ProjectSettings& settings,
                          const std::vector<std::string>& parsedPages);

}  // namespace korvex::mirror
