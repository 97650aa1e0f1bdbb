// The CHM archive of a downloaded page: the "hhc" wrapper beside the program compiles the
// page and what it links to into "hhctest.chm", which is then named after the page's folder.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "common/result.h"
#include "common/stop_check.h"

namespace korvex::exports {

inline constexpr const char* kCompilerOutput = "hhctest.chm";
// The wrapper's exit code when the compiler itself (chmcmd) is not installed.
inline constexpr int kCompilerMissingExit = 127;

struct ChmRequest {
  std::string pagePath;      // the chosen page
  std::string compilerPath;  // the "hhc" wrapper supplied with the program
  std::chrono::milliseconds timeout{std::chrono::minutes(10)};
  std::function<void()> whileWaiting;  // about once a second while the compiler runs
  StopCheck stop;                      // asked several times a second while it runs
};

struct ChmOutcome {
  std::string pageFolder;   // where the archive is, and what the final message names
  std::string archivePath;  // <page folder>/<folder name>.chm
  bool made = false;        // false when the compiler failed or left no "hhctest.chm"
  std::string failure;      // why nothing was made, for the curious
};

// Compiles the page in its folder and renames "hhctest.chm" to the folder's name plus
// ".chm", replacing an earlier archive of that name only when a new one was made. A
// failing compiler is not an error: the outcome says that nothing was made. Errors:
// NotFound when the wrapper or its compiler is missing (the "no compiler" message),
// Io when the page is not a readable file, Cancelled when `stop` ended the compiler (its
// partial output is removed; an earlier archive stays). A compiler that had to be killed
// (stopped or timed out) never leaves an archive. Blocks the calling thread while compiling.
Result<ChmOutcome> makeChmArchive(const ChmRequest& request);

}  // namespace korvex::exports
