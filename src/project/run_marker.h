// Traces a killed run leaves behind: the marker that says a run is under way, and the
// temporary files of writes and downloads that never finished.
#pragma once

#include <string>

namespace korvex::project {

// "<project>.run": written when a run begins, removed once its end files (localisation)
// are done. Found at the next start, it says the previous run did not end cleanly.
std::string RunMarkerPath(const std::string& projectPath);

// Whether a temporary file name of this program ("<name>.tmp-<pid>-<n>" of an atomic
// write, ".kx-part-<pid>-<xxxxxx>" of a download) belongs to a process that is gone.
// Names of other forms, and those of a living process, are never stale.
bool IsStaleTemporaryName(const std::string& name);

// Removes the stale temporary files of the project at `projectPath`: those beside the
// project file that belong to it (its name without the extension, then "."), and, when
// `mirrorToo`, every stale one under `mirrorFolder`. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& projectPath, const std::string& mirrorFolder, bool mirrorToo);

}  // namespace korvex::project
