// The project settings a user changes most, as options of new-site, new-list, mirror and
// set: one table names them, their values, their help and the kinds of project that have
// them, so that a new option is one row. Changes are written through the options rewrite
// of the project file, as the options dialog writes them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/cli_session.h"
#include "common/result.h"
#include "settings/password_protection.h"
#include "project/project_options_reader.h"

namespace korvex::cli {

enum ProjectKinds : unsigned { kSiteProjects = 1, kListProjects = 2, kBothKinds = 3 };

// The changes asked for; an absent field leaves the setting as it is.
struct SettingChanges {
  std::optional<std::int64_t> depth;  // folder levels below the start folder; 0: no limit
  std::optional<std::int64_t> streams;
  std::optional<bool> allTypes;
  std::optional<std::string> types;   // "html,css" replaces the lists, "+svg" adds to them
  std::optional<std::int64_t> timeoutSec;
  std::optional<bool> onlySite;
  std::optional<bool> belowStart;
  std::optional<std::string> userAgent;
  std::optional<std::string> referer;
  std::vector<std::string> ignore;
  std::vector<std::string> require;
  std::vector<std::string> given;     // the options named, for the kind check and messages

  bool any() const {
    return depth || streams || allTypes || types || timeoutSec || onlySite || belowStart || userAgent || referer ||
           !ignore.empty() || !require.empty();
  }
};

struct SettingOption {
  const char* name;       // "--depth"
  const char* valueName;  // "N"; nullptr for a switch (alone: on; followed by 0 or 1)
  const char* help;
  unsigned kinds;         // ProjectKinds
  bool repeatable;
  // Checks and stores one value; an error text when it is not acceptable.
  std::string (*store)(SettingChanges& changes, const std::string& value);
};

std::span<const SettingOption> settingOptions();

// Takes every setting option out of `args`. Errors: Refused (a bad value, or options
// that contradict each other).
Result<SettingChanges> takeSettingChanges(Arguments& args);

// Options a project of this kind does not have are refused.
Status checkKind(const SettingChanges& changes, bool siteProject);

// Applies the changes to the settings read from a project file.
Status applySettingChanges(const SettingChanges& changes, project::ProjectFileOptions& file);

// Reads the project at `path`, applies the changes and rewrites the file; addresses of
// --require join a recorded queue as waiting entries (the crawl state is written again).
Status changeProjectSettings(const std::string& path, const SettingChanges& changes,
                             const settings::PasswordProtector& protector);

// The option lines of a command's --help for the kinds it serves.
std::string settingOptionsHelp(unsigned kinds);

}  // namespace korvex::cli
