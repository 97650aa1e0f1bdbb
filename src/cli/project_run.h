// Running a project headless, for korvex-cli run and mirror: the one-second dispatcher
// tick driven until the crawl completes, a limit stops it, or SIGINT/SIGTERM asks for
// Stop; then the summary on stdout and an exit code of exit_codes.h.
#pragma once

#include <string>

#include "cli/cli_session.h"
#include "cli/run_console.h"

namespace korvex::cli {

struct RunOptions {
  bool retryFailed = false;  // failed and timed-out documents are queued again
  bool fast = false;         // fast dispatch and one request per document
  bool scheduled = false;    // wait for the project's schedule
  bool insecure = false;     // accept https certificates that fail verification, this run only
  Verbosity verbosity = Verbosity::Normal;
};

// Takes --quiet and --verbose out of `args`. Errors: Refused when both are given.
Result<Verbosity> takeVerbosity(Arguments& args);

// Runs the project at `path` (absolute) and returns the exit code.
int runProject(const std::string& path, const RunOptions& options);

}  // namespace korvex::cli
