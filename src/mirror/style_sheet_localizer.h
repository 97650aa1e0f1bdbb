// Localising a stored style sheet: url() values that name the start site by a rooted
// path ("/img/a.gif") or by an absolute address become paths relative to the sheet, so
// the mirror's pictures and imported sheets are found offline. Relative values already
// work and are left as they are, as are values that lead elsewhere.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "mirror/link_localizer.h"

namespace korvex::mirror {

// `sheetRelativePath` is the sheet's relative mirror path ("host/css/site.css").
std::string LocalizeStyleSheetText(std::string_view text, const SiteHosts& hosts, std::string_view sheetRelativePath);

// Rewrites the sheet at `sheetPath` in place when anything changed (through a temporary
// file and a rename). Errors: Io.
Status LocalizeStyleSheet(const SiteHosts& hosts, const std::string& sheetPath, std::string_view sheetRelativePath);
// Its first half: the new text beside the sheet, or nothing when it is unchanged.
Result<std::optional<StagedPage>> StageLocalizedStyleSheet(const SiteHosts& hosts, const std::string& sheetPath,
                                                           std::string_view sheetRelativePath);

}  // namespace korvex::mirror
