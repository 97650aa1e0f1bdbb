#include "export/chm_archive.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "common/file_io.h"
#include "common/process_runner.h"

namespace korvex::exports {

Result<ChmOutcome> makeChmArchive(const ChmRequest& request) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path page = fs::absolute(request.pagePath, ec);
  if (ec || !fileExists(page.string())) return makeError(ErrorCode::Io, "No such page", request.pagePath);
  if (!fileExists(request.compilerPath) || ::access(request.compilerPath.c_str(), X_OK) != 0)
    return makeError(ErrorCode::NotFound, "The CHM compiler is missing", request.compilerPath);

  ChmOutcome outcome;
  const fs::path folder = page.parent_path();
  std::string name = folder.filename().string();
  if (name.empty()) name = "help";
  outcome.pageFolder = folder.string();
  outcome.archivePath = (folder / (name + ".chm")).string();
  const std::string produced = (folder / kCompilerOutput).string();

  // A leftover of an earlier failed run must not pass for this run's result.
  Status cleared = removeFile(produced);
  if (!cleared) return cleared.error();

  ProcessOptions options;
  options.workingFolder = folder.string();
  options.timeout = request.timeout;
  options.whileWaiting = request.whileWaiting;
  bool stopped = false;  // whether the run ended because a stop was asked
  options.stop = [&] { return stopped || (stopped = stopAsked(request.stop)); };
  auto code = runAndWait({request.compilerPath, page.string()}, options);
  if (code && *code == kCompilerMissingExit)
    return makeError(ErrorCode::NotFound, "The CHM compiler (chmcmd) is missing", request.compilerPath);
  // A killed compiler's output is unfinished: it must not pass for an archive.
  if (!code && code.error().code == ErrorCode::Cancelled) {
    (void)removeFile(produced);
    if (stopped)
      return makeError(ErrorCode::Cancelled, "The CHM archive was cancelled; nothing was made", outcome.pageFolder);
  }

  if (!fileExists(produced)) {
    outcome.failure = !code ? code.error().describe() : "The compiler made no archive (exit code " + std::to_string(*code) + ")";
    return outcome;
  }
  if (produced != outcome.archivePath) {
    fs::rename(produced, outcome.archivePath, ec);  // replaces an earlier archive in one step
    if (ec) {
      outcome.failure = "Cannot rename " + produced + " (" + ec.message() + ")";
      (void)removeFile(produced);
      return outcome;
    }
  }
  outcome.made = true;
  return outcome;
}

}  // namespace korvex::exports
