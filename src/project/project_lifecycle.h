// Deleting a project with its companion files and mirror folder, and the counter that
// names new project files.
#pragma once

#include <cstdint>
#include <string>

#include "common/result.h"

namespace korvex::project {

// Counts the projects created in this program run; the first default name is project1.kxp.
class ProjectCounter {
 public:
  std::uint16_t value() const { return m_value; }
  void increase() { ++m_value; }
  // "<downloadDir>/project<N>.kxp"
  std::string defaultProjectPath(const std::string& downloadDir) const;

 private:
  std::uint16_t m_value = 1;
};

struct DeletedProject {
  bool knownLinks = false;
  std::string mirrorFolder;  // the deleted host folder, empty for a known-links project
};

// Deletes the project file at `path`, its dat, sch and eml companions and, for a site
// project, the host folder of its start address beside it. The host folder is named as
// the mirror stores it; a host that is empty, "." or "..", or would name anything but a
// folder directly beside the project file, is not deleted. Files that cannot be deleted
// are skipped, except the project file itself (Io error).
Result<DeletedProject> deleteProject(const std::string& path);

// The folder name under which the mirror stores the files of `host`.
std::string hostFolderName(const std::string& host);

}  // namespace korvex::project
