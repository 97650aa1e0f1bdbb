// Stored pages as lists of lines: read a page whatever its line ends, and write the list
// back with CR LF after every line, through a temporary file and a rename.
#pragma once

#include <string>
#include <vector>

#include "common/result.h"

namespace korvex::mirror {

// Reads the file at `path` as lines ended by CR LF, LF or CR; a last line without an end
// is kept, an empty file gives no lines. Errors: Io with the path.
Result<std::vector<std::string>> readPageLines(const std::string& path);

// Writes `lines` to `path`, each one followed by CR LF, the last one included. The old
// file stays whole when the write fails. Errors: Io with the path.
Status writePageLines(const std::string& path, const std::vector<std::string>& lines);

}  // namespace korvex::mirror
