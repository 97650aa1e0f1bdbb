/*
 * Packs a project's downloaded mirror into a ZIP beside the project file. mirrorHostFolders turns
 * the downloaded addresses into the distinct host folders to pack, and zipArchivePath names the
 * archive. zipMirror asks before replacing an existing archive, then hands the folders to
 * writeZipArchive. zipReplaceQuestion builds the text a front end can show the user for that
 * confirmation.
 */
#include "export/zip_mirror.h"

#include <unordered_set>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "model/local_paths.h"

namespace korvex::exports {

std::vector<std::string> mirrorHostFolders(const std::vector<std::string>& onDisk) {
  std::vector<std::string> hosts;
  std::unordered_set<std::string> seen;
  for (const auto& address : onDisk) {
    // The limit counts distinct folders kept, not addresses read; once it is reached, later
    // addresses are not looked at.
    if (hosts.size() >= kMaxArchivedHosts) break;
    // The host folder as the mirror stores it (both web schemes of a host share it).
    const std::string local = model::ToLocalPath(address, false);
    std::string folder = local.substr(0, local.find('/'));
    if (folder.empty()) continue;
    if (folder.find_first_not_of('.') == std::string::npos || folder.find('/') != std::string::npos) continue;
    if (seen.insert(folder).second) hosts.push_back(std::move(folder));
  }
  return hosts;
}

std::string zipArchivePath(const std::string& projectPath) { return companionPath(projectPath, "zip"); }

std::string zipReplaceQuestion(const TextLookup& text, const std::string& projectFolder) {
  return text(texts::kTheFolder) + " " + projectFolder + "/ " + text(texts::kAlreadyHoldsAnArchiveOfThis);
}

Result<ZipMirrorOutcome> zipMirror(const std::string& projectPath, const std::vector<std::string>& onDisk,
                                   const std::function<bool(const std::string& projectFolder)>& confirmOverwrite,
                                   const ProgressFn& progress, const StopCheck& stop) {
  ZipMirrorOutcome outcome;
  outcome.archivePath = zipArchivePath(projectPath);
  outcome.projectFolder = parentFolder(projectPath);
  // An existing archive with no callback, or with a callback that answers false, gives made =
  // false and no error.
  if (fileExists(outcome.archivePath) && !(confirmOverwrite && confirmOverwrite(outcome.projectFolder)))
    return outcome;
  Status packed =
      writeZipArchive(outcome.archivePath, outcome.projectFolder, mirrorHostFolders(onDisk), progress, stop);
  if (!packed) return packed.error();
  outcome.made = true;
  return outcome;
}

}  // namespace korvex::exports
