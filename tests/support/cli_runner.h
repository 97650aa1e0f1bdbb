// Runs korvex-cli as a user would: in a folder, with its own program home, and with
// standard error joined to standard output.
#pragma once

#include <string>

#include "support/temp_folder.h"

namespace korvex::test {

struct CliRun {
  int exitCode = -1;
  std::string out;
};

// `args` are already quoted for the shell; `input`, when given, is one line on stdin.
CliRun runCli(const TempFolder& folder, const std::string& args, const std::string& input = "");

// The same on a disk that takes no file larger than `fileSizeLimit` bytes: every write
// past it fails with EFBIG ("File too large"), as a full disk fails with ENOSPC.
CliRun runCliWithFileSizeLimit(const TempFolder& folder, const std::string& args, long long fileSizeLimit);

}  // namespace korvex::test
