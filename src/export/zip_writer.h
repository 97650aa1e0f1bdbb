// Packing folders of a mirror into a ZIP archive with libzip: deflate at level 9, names
// stored relative to a base folder ("host/dir/file").
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/stop_check.h"

namespace korvex::exports {

// Progress of a long export step, 0 to 100; called on the caller's thread.
using ProgressFn = std::function<void(int percent)>;

// Writes `archivePath` anew (an existing archive is replaced only when the new one is
// complete) with every file and folder below `baseFolder`/f for each f of `folders`,
// recursing, each stored under its path relative to `baseFolder`. Each f must be one
// folder name ("host_8080"), not a path; folders that do not exist are passed over.
// Symbolic links are neither stored nor followed, so nothing outside the folders gets in.
// `stop` is asked once per file while the folders are read and while the archive is
// written; when it answers true nothing is written (an earlier archive stays as it was).
// Errors: NotFound when there is nothing to pack, Cancelled when stopped, Io or Format
// from the archive library.
Status writeZipArchive(const std::string& archivePath, const std::string& baseFolder,
                       const std::vector<std::string>& folders, const ProgressFn& progress = {},
                       const StopCheck& stop = {});

}  // namespace korvex::exports
