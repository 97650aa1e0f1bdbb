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
  std::string keptFolder;    // the host folder left in place because another project uses it
  std::string sharingProject;  // that other project's file
};

// Whether the project file at `path` is a known-links project (its fourth line holds
// "Razm="). Errors: Io.
Result<bool> isKnownLinksProjectFile(const std::string& path);

// Deletes the project file at `path`, its dat, sch and eml companions and, for a site
// project, the host folder of its start address beside it. The host folder is named as
// the mirror stores it; a host that is empty, "." or "..", or would name anything but a
// folder directly beside the project file, is not deleted; nor is a host folder that
// another site project file in the same folder stores its mirror in (it would lose its
// downloads). Files that cannot be deleted are skipped, except the project file itself
// (Io error).
Result<DeletedProject> deleteProject(const std::string& path);

// The folder name under which the mirror stores the files of `host`.
std::string hostFolderName(const std::string& host);

}  // namespace korvex::project
