// The ZIP archive of a project's mirror: every host folder the project has downloaded
// into, packed into "<project>.zip" beside the project file.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/text_lookup.h"
#include "export/zip_writer.h"

namespace korvex::exports {

inline constexpr std::size_t kMaxArchivedHosts = 1000;

// The host folders of the downloaded addresses, in order of first appearance, each once,
// at most kMaxArchivedHosts: the text after "http://" or "https://" (or "HTTP://", "HTTPS://") up to the first
// "/", named as the mirror names its folders ("host:8080" -> "host_8080"). Empty entries
// and hosts that are no usable folder name ("", ".", "..") are passed over.
std::vector<std::string> mirrorHostFolders(const std::vector<std::string>& onDisk);

// The project path less its last three characters plus "zip" (site.kxp -> site.zip).
std::string zipArchivePath(const std::string& projectPath);

// The question asked before an existing archive is replaced: language entry 1:171, the
// project folder with a trailing separator, and entry 1:172, joined by spaces.
std::string zipReplaceQuestion(const TextLookup& text, const std::string& projectFolder);

struct ZipMirrorOutcome {
  bool made = false;          // false when the user kept an existing archive
  std::string archivePath;
  std::string projectFolder;  // the folder the front end opens or names afterwards
};

// Packs the host folders of `onDisk` below the project folder into the archive. When the
// archive exists, `confirmOverwrite` (given the project folder) decides; without it an
// existing archive is kept. Errors: those of writeZipArchive; the old archive is then
// left as it was. Runs on the calling thread; `progress` follows the packing and `stop`
// cancels it (Cancelled; no archive is written, an old one stays).
Result<ZipMirrorOutcome> zipMirror(const std::string& projectPath, const std::vector<std::string>& onDisk,
                                   const std::function<bool(const std::string& projectFolder)>& confirmOverwrite,
                                   const ProgressFn& progress = {}, const StopCheck& stop = {});

}  // namespace korvex::exports
