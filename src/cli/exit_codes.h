// The exit codes of korvex-cli, one per outcome a script may want to tell apart; the
// table below is what --help and the README show.
#pragma once

namespace korvex::cli {

inline constexpr int kExitComplete = 0;           // done; a run completed with nothing failed
inline constexpr int kExitError = 1;              // a command other than a run failed
inline constexpr int kExitUsage = 2;              // unknown command or option, missing argument
// A run ended but could not write the project's crawl state (full disk, broken disk):
// what the run did is not recorded.
inline constexpr int kExitStateNotSaved = 3;
inline constexpr int kExitProjectUnusable = 6;    // the project cannot be created, opened or started
inline constexpr int kExitWriteError = 4;         // a local file (project, mirror) could not be written
inline constexpr int kExitLimitStopped = 5;       // a limit of the program settings stopped the run
inline constexpr int kExitDocumentsFailed = 8;    // the run completed, but documents failed
inline constexpr int kExitSignalBase = 128;       // + the signal number: stopped by SIGINT/SIGTERM

struct ExitCodeMeaning {
  const char* code;
  const char* meaning;
};

inline constexpr ExitCodeMeaning kExitCodeMeanings[] = {
    {"0", "complete: the command did its work; a run completed with no document failed"},
    {"1", "the command failed (archive, export, status ...)"},
    {"2", "usage: unknown command or option, or a missing argument"},
    {"3", "the run ended but could not save the crawl state (full or broken disk)"},
    {"4", "a local file could not be written (project file, mirror)"},
    {"5", "a limit of the program settings (documents, free disk space) stopped the run"},
    {"6", "the project cannot be created, opened or started"},
    {"8", "the run completed, but documents failed (time-out, link does not work)"},
    {"130, 143",
     "stopped by SIGINT or SIGTERM; a run saved its crawl state and the next run resumes, a zip, export or chm left "
     "nothing half-made"},
};

}  // namespace korvex::cli
