// korvex-cli run: opens a project and crawls it headless (see project_run.h).
#include <filesystem>

#include "cli/cli_session.h"
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "cli/project_run.h"

namespace korvex::cli {

// Every flag is taken out of the arguments before positional() is called, so exactly one file name
// must remain; anything else becomes a usage error.
int runRun(std::vector<std::string> args) {
  Arguments a(std::move(args));
  RunOptions options;
  options.retryFailed = a.takeFlag("--retry-failed");
  options.fast = a.takeFlag("--fast");
  options.insecure = a.takeFlag("--insecure");
  options.scheduled = a.takeFlag("--scheduled");
  auto verbosity = takeVerbosity(a);
  if (!verbosity) return usageError(verbosity.error().describe());
  options.verbosity = *verbosity;
  auto rest = a.positional();
  if (!rest) return usageError(rest.error().describe());
  if (rest->size() != 1) return usageError("usage: korvex-cli run FILE.kxp [options] (see korvex-cli run --help)");
  // runProject expects an absolute path, so a relative name is resolved against the working
  // directory and normalised.
  return runProject(std::filesystem::absolute((*rest)[0]).lexically_normal().string(), options);
}

}  // namespace korvex::cli
