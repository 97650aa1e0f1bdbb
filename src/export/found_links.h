// The found-links list: every queued address of a project, done or not, written one a
// line into a text file beside the project, taken from its crawl state file.
#pragma once

#include <string>

#include "common/result.h"

namespace korvex::exports {

// The companion of a project path with another extension: the path up to and including
// the last "." of its file name, then `extension`. A name without "." gets one.
std::string foundLinksCompanion(const std::string& projectPath, const std::string& extension);

// Reads "<stem>dat" and writes "<stem>txt" (overwriting it): for every line after the
// line "[Turn]", the text after its first "=" (the whole line when it has none), up to
// the line "[Byte In]" or the end of the file. Returns the path of the written file.
// Errors: Io when the crawl state file cannot be read (nothing is written then) or the
// list cannot be written.
Result<std::string> exportFoundLinks(const std::string& projectPath);

}  // namespace korvex::exports
