/*
 * Names new project files from a counter and deletes projects. The fourth line of a project file
 * tells a known-links project ("Razm=") from a site project, whose start address gives the host
 * folder of its mirror. Before that folder beside the project file is removed, every other .kxp
 * file in the same folder is checked by the same fourth-line rule. A folder another project uses
 * is kept and reported. The project file is then removed, followed by its dat, sch and eml
 * companions, whose failures are ignored.
 */
#include "project/project_lifecycle.h"

#include <cstdio>
#include <filesystem>

#include "common/file_io.h"
#include "common/text.h"
#include "common/web_scheme.h"
#include "model/local_paths.h"

namespace korvex::project {

std::string ProjectCounter::defaultProjectPath(const std::string& downloadDir) const {
  // Example: a counter at 3 with downloadDir "/d" gives "/d/project3.kxp".
  return downloadDir + "/project" + std::to_string(m_value) + ".kxp";
}

std::string hostFolderName(const std::string& host) { return model::ToLocalPath("http://" + host, false); }

namespace {

// The fourth line of a project file: "Razm=..." for a known-links project, the start
// address line "url=..." for a site project.
Result<std::string> fourthLine(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  auto lines = splitLines(*content);
  // A file of fewer than four lines gives "", which holds no "Razm=" and so is read as a site
  // project.
  return lines.size() >= 4 ? lines[3] : std::string();
}

// The host folder name of a site project's fourth line; "" for a known-links project.
std::string hostFolderOfLine(const std::string& fourth) {
  if (fourth.find("Razm=") != std::string::npos) return {};
  std::string address(valueAfterEquals(fourth));
  const std::size_t hostStart = HostStart(address);
  // The host is the address from HostStart on, cut below at the first "/"; past the end it is
  // empty.
  std::string host = address.size() > hostStart ? address.substr(hostStart) : std::string();
  return hostFolderName(host.substr(0, host.find('/')));
}

// Another project file beside `path` whose mirror lives in the host folder `folderName`.
std::string otherProjectUsing(const std::string& path, const std::string& folderName) {
  std::error_code error;
  // Both paths are normalised lexically so that the project itself is recognised and skipped even
  // if spelled differently.
  const std::filesystem::path self = std::filesystem::path(path).lexically_normal();
  // An error opening or walking the folder ends the search with "", so the folder is treated as
  // used by no other project.
  for (std::filesystem::directory_iterator it(parentFolder(path), error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path other = it->path().lexically_normal();
    // The extension is compared ignoring ASCII case, so ".KXP" files are checked too.
    if (other == self || !equalsIgnoreCaseAscii(other.extension().string(), ".kxp")) continue;
    auto line = fourthLine(other.string());
    // Other project files that cannot be read are skipped.
    if (line && hostFolderOfLine(*line) == folderName) return other.string();
  }
  return {};
}

}  // namespace

Result<bool> isKnownLinksProjectFile(const std::string& path) {
  auto fourth = fourthLine(path);
  if (!fourth) return fourth.error();
  return fourth->find("Razm=") != std::string::npos;
}

Result<DeletedProject> deleteProject(const std::string& path) {
  auto fourth = fourthLine(path);
  if (!fourth) return fourth.error();

  DeletedProject deleted;
  if (fourth->find("Razm=") != std::string::npos) {
    deleted.knownLinks = true;
  } else {
    std::string folderName = hostFolderOfLine(*fourth);
    // Only a plain name directly beside the project file may be removed.
    if (!folderName.empty() && folderName != "." && folderName != ".." &&
        folderName.find('/') == std::string::npos && folderName.find('\0') == std::string::npos) {
      std::string folder = parentFolder(path) + "/" + folderName;
      std::error_code ignored;
      std::string sharing = otherProjectUsing(path, folderName);
      if (!sharing.empty()) {
        // symlink_status does not follow links, so only a real directory, not a link to one, is
        // reported or removed.
        if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored))) deleted.keptFolder = folder;
        deleted.sharingProject = sharing;
      } else if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored))) {
        // Errors of remove_all are ignored, and mirrorFolder is set either way.
        std::filesystem::remove_all(folder, ignored);
        deleted.mirrorFolder = folder;
      }
    }
  }
  if (::remove(path.c_str()) != 0) return makeError(ErrorCode::Io, "Cannot delete the project file", path);
  // Companion removal results are discarded, so a missing dat, sch or eml file is no error.
  for (const char* ext : {"dat", "sch", "eml"}) (void)removeFile(companionPath(path, ext));
  return deleted;
}

}  // namespace korvex::project
