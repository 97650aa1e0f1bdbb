// Reading a project file back into the values of the options rewrite, so that a change
// of some settings rewrites the file with every other setting as it stood.
#pragma once

#include <string>

#include "common/result.h"
#include "settings/password_protection.h"
#include "project/project_writer.h"

namespace korvex::project {

struct ProjectFileOptions {
  ProjectKind kind = ProjectKind::None;  // told as opening tells them
  ProjectOptions options;
};

// Reads every setting the rewrite writes. Flags are read as opening reads them, so the
// rewrite keeps what the file means; the password comes back in clear (it is protected
// again when written). Errors: Io (unreadable), Format (a site project without
// [Ignore URLs], or a count of a start list beyond its capacity), Conversion (a number
// that is not decimal).
Result<ProjectFileOptions> readProjectOptions(const std::string& path, const settings::PasswordProtector& protector);

}  // namespace korvex::project
