// Opening a project: reads every setting of the project file into ProjectSettings, tells
// a site project from a known-links project, and reads the crawl state into the queue.
// The reading of the file (ReadProjectSettings) shows and asks nothing; OpenProject is
// the sequence around it that talks to the user.
#pragma once

#include <functional>
#include <string>

#include "common/result.h"
#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "model/url_queue.h"
#include "project/project_file.h"
#include "project/project_settings.h"
#include "settings/password_protection.h"

namespace korvex::project {

// What the opening needs from subsystems built around it.
struct OpenProjectHooks {
  // Whether the stored file of a downloaded address exists (mirror path mapping).
  std::function<bool(const std::string& address)> storedFileExists;
  // The stored file's full path and size, for the downloaded-files list.
  std::function<std::string(const std::string& address)> storedFilePath;
  // The local path of the start address, "/"-separated, without "http://".
  std::function<std::string(const std::string& address, bool folder)> localPathOf;
  // Resets what the engine keeps per run (busy marks of the download slots).
  std::function<void()> resetRunState;
  // Reads the scheduler file beside the project, if any.
  std::function<void(const std::string& schedulePath)> loadSchedule;
  // Rebuilds the file-type table from the project file (site projects); an error
  // abandons the opening.
  std::function<Status()> reloadFileTypeTable;
  // Opens the program's help (after the refusal of a file without [Ignore URLs]).
  std::function<void()> openHelp;
};

// The hooks every front end uses for the mirror of the project at `projectPath`: stored
// files are looked up where the path mapping puts them. Callers add their own run-state,
// schedule and help hooks.
OpenProjectHooks mirrorOpenHooks(const std::string& projectPath);

struct OpenedProject {
  // Set when the project wants its start page shown and a downloaded file exists:
  // the stored start page, relative to the project folder, "/"-separated.
  bool showStartPage = false;
  std::string startPageFolder;
  std::string startPageFile;
};

// What the reading found beside the settings, for the caller to show.
struct ProjectFileNotes {
  // Why the stored password could not be unprotected (protected for another user); the
  // project opens without it. Empty when it could.
  std::string passwordProblem;
};

// Reads the settings of the bound project file at `settings.projectPath` into `settings`:
// the kind (a [Start URL] makes a site project, else a known-links project), the start
// address or list and every option of that kind. Fields read before an error keep their
// new values. Pure: no interface calls, any thread. Errors: Conversion for a number that
// does not convert; Format for a site project file without [Ignore URLs].
Result<ProjectFileNotes> ReadProjectSettings(const ProjectFileReader& file,
                                             const settings::PasswordProtector& protector, ProjectSettings& settings);

// Opens the project whose path is in `settings.projectPath` (ReadProjectSettings, then the crawl state).
// Runs on the interface thread. On failure the opening is abandoned where it failed and
// the error says why; a site project file without [Ignore URLs] is refused with a warning.
// Once the file is read into memory the project open before is forgotten, so a failure
// from then on leaves `settings` closed (ProjectState::Closed).
Result<OpenedProject> OpenProject(ProjectSettings& settings, model::UrlQueue& queue, UserInterface& ui,
                                  const settings::PasswordProtector& protector, const TextLookup& text,
                                  const std::string& programTitle, const OpenProjectHooks& hooks);

}  // namespace korvex::project
