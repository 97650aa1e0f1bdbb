// Stored pages as lists of lines: read a page whatever its line ends, and write the list
// back with CR LF after every line, through a temporary file and a rename.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace korvex::mirror {

// Reads the file at `path` as lines ended by CR LF, LF or CR; a last line without an end
// is kept, an empty file gives no lines. Errors: Io with the path.
Result<std::vector<std::string>> readPageLines(const std::string& path);

// Writes `lines` to `path`, each one followed by CR LF, the last one included, through a
// temporary file beside it and a rename: a failed write (full disk, no room for the
// name) leaves the old page whole and no temporary file. The file keeps its permission
// bits. Pages are rewritten by the thousand, so the data is not forced to disk page by
// page: the caller ends a batch with flushPages. Errors: Io with the path.
Status writePageLines(const std::string& path, const std::vector<std::string>& lines);

// The new text of a page, ready to go in place: `temporaryPath` holds it, with the
// page's permission bits.
struct StagedPage {
  std::string path;
  std::string temporaryPath;
};
// Writes `lines` (each followed by CR LF) beside the page at `path` unless they are the
// bytes it was read from (`original`): nothing then, and no temporary file. The page
// itself is not touched; putStagedPage puts the text in place. Errors: Io with the path.
Result<std::optional<StagedPage>> stagePageLinesIfChanged(const std::string& path,
                                                         const std::vector<std::string>& lines,
                                                         std::string_view original);
// The same for a whole new text.
Result<std::optional<StagedPage>> stagePageTextIfChanged(const std::string& path, std::string_view text,
                                                        std::string_view original);
// Renames the staged text over its page; on failure the page is left as it was.
Status putStagedPage(const StagedPage& staged);
// A staging's outcome put in place at once: its error, nothing when the text was
// unchanged, else putStagedPage.
Status putStagedIfAny(const Result<std::optional<StagedPage>>& staged);
// Drops a staged text that is not to go in place.
void discardStagedPage(const StagedPage& staged);

// Forces the rewritten pages of the file system that holds `folder` to disk (one flush
// for a whole batch of pages). Errors: Io with the folder.
Status flushPages(const std::string& folder);

}  // namespace korvex::mirror
