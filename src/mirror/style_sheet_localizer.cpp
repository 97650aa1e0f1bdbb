/*
 * Reads a stored sheet and localises its text. The new text is staged beside the sheet only when
 * it differs from the text that was read. LocalizeStyleSheet then puts any staged text in place; a
 * read failure returns its error.
 */
#include "mirror/style_sheet_localizer.h"

#include "common/file_io.h"
#include "mirror/page_lines.h"

namespace korvex::mirror {

Result<std::optional<StagedPage>> StageLocalizedStyleSheet(const std::string& sheetPath, const PageInMirror& sheet,
                                                           const MirrorIndex& index) {
  auto original = readWholeFile(sheetPath);
  if (!original) return original.error();
  return stagePageTextIfChanged(sheetPath, LocalizeStyleSheetText(*original, sheet, index), *original);
}

Status LocalizeStyleSheet(const std::string& sheetPath, const PageInMirror& sheet, const MirrorIndex& index) {
  return putStagedIfAny(StageLocalizedStyleSheet(sheetPath, sheet, index));
}

}  // namespace korvex::mirror
