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

}  // namespace korvex::test
