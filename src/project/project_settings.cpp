/*
 * Derives a project's companion file paths from its file path and tests addresses against its
 * ignore list.
 */
#include "project/project_settings.h"

#include <algorithm>

#include "common/file_io.h"

namespace korvex::project {

std::string ProjectSettings::crawlStatePath() const { return companionPath(projectPath, "dat"); }
std::string ProjectSettings::emailPath() const { return companionPath(projectPath, "eml"); }
std::string ProjectSettings::schedulePath() const { return companionPath(projectPath, "sch"); }

// A linear scan for an exact match; an empty list ignores nothing.
bool IsIgnoredUrl(const ProjectSettings& settings, const std::string& address) {
  return std::find(settings.ignoreList.begin(), settings.ignoreList.end(), address) !=
         settings.ignoreList.end();
}

}  // namespace korvex::project
