// Localising a stored style sheet: its url(...) and @import values follow the rules of
// pages' links (local_links.h). A value naming a document the mirror holds becomes the
// path of its stored file relative to the sheet; a rooted or relative value naming a
// document of the site that was not downloaded becomes its web address; values that
// lead elsewhere stay as they are. No value ever names a file the mirror lacks.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "mirror/link_localizer.h"
#include "mirror/local_links.h"
#include "mirror/mirror_index.h"

namespace korvex::mirror {

// The new text beside the sheet at `sheetPath`, or nothing when it is unchanged.
Result<std::optional<StagedPage>> StageLocalizedStyleSheet(const std::string& sheetPath, const PageInMirror& sheet,
                                                           const MirrorIndex& index);

// Rewrites the sheet in place when anything changed (through a temporary file and a
// rename). Errors: Io.
Status LocalizeStyleSheet(const std::string& sheetPath, const PageInMirror& sheet, const MirrorIndex& index);

}  // namespace korvex::mirror
