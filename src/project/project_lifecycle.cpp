#include "project/project_lifecycle.h"

#include <cstdio>
#include <filesystem>

#include "common/file_io.h"
#include "common/text.h"
#include "common/web_scheme.h"
#include "model/local_paths.h"

namespace korvex::project {

std::string ProjectCounter::defaultProjectPath(const std::string& downloadDir) const {
  return downloadDir + "/project" + std::to_string(m_value) + ".kxp";
}

std::string hostFolderName(const std::string& host) { return model::ToLocalPath("http://" + host, false); }

Result<DeletedProject> deleteProject(const std::string& path) {
  auto content = readWholeFile(path);
  if (!content) return content.error();
  auto lines = splitLines(*content);
  std::string fourth = lines.size() >= 4 ? lines[3] : std::string();

  DeletedProject deleted;
  if (fourth.find("Razm=") != std::string::npos) {
    deleted.knownLinks = true;
  } else {
    std::string address(valueAfterEquals(fourth));
    const std::size_t hostStart = HostStart(address);
    std::string host = address.size() > hostStart ? address.substr(hostStart) : std::string();
    host = host.substr(0, host.find('/'));
    std::string folderName = hostFolderName(host);
    // Only a plain name directly beside the project file may be removed.
    if (!folderName.empty() && folderName != "." && folderName != ".." &&
        folderName.find('/') == std::string::npos && folderName.find('\0') == std::string::npos) {
      std::string folder = parentFolder(path) + "/" + folderName;
      std::error_code ignored;
      if (std::filesystem::is_directory(std::filesystem::symlink_status(folder, ignored))) {
        std::filesystem::remove_all(folder, ignored);
        deleted.mirrorFolder = folder;
      }
    }
  }
  if (::remove(path.c_str()) != 0) return makeError(ErrorCode::Io, "Cannot delete the project file", path);
  for (const char* ext : {"dat", "sch", "eml"}) (void)removeFile(companionPath(path, ext));
  return deleted;
}

}  // namespace korvex::project
