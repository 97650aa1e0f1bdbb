// Banner cutting: in the pages analysed in a run, every width of 468 (the classic
// full-banner size) becomes 0, so such banners collapse to nothing in the mirror. Only
// widths are cut: a "468" in text, scripts, hashes, numbers or coordinates stays.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::project {
struct ProjectSettings;
}

namespace korvex::mirror {

// `text` with every "468" that is a width replaced by "0": the value of a width attribute
// (width=468, width="468", width='468') or of a style rule (width: 468px), the word width
// standing on its own and the number whole.
std::string cutBannerWidths(std::string_view text);

// Rewrites one page in place as above; every other byte (line ends too) stays. True when
// the page was rewritten. Errors: Io with the page's path; the
// page is then left as it was.
Result<bool> CutPageBanners(const std::string& pagePath);

// The end-of-run step: when the project is a site project with `cutBanners` on, cuts every
// page of `parsedPages` (the run's `ParsedPageList`), first to last. The first error ends
// the cutting and is returned for the caller to show; pages cut before stay cut.
// Calling thread: the interface thread, after the run's downloads have stopped.
Status CutBannersAfterRun(const project::ProjectSettings& settings,
                          const std::vector<std::string>& parsedPages);

}  // namespace korvex::mirror
