#include "support/cli_runner.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "support/test_paths.h"

namespace korvex::test {

namespace {

// `launcher` goes before the program's path: a command that runs it in a changed setting.
CliRun runCommand(const TempFolder& folder, const std::string& args, const std::string& input,
                  const std::string& launcher) {
  // Exported, so that the program gets it also behind the pipe that feeds its input.
  std::string command = "cd '" + folder.path() + "' && export KORVEX_HOME='" + folder.path() + "/home' && ";
  if (!input.empty()) command += "printf '%s\\n' '" + input + "' | ";
  command += launcher + std::string(testBinDir()) + "/korvex-cli " + args + " 2>&1";
  CliRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return run;
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) run.out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace

CliRun runCli(const TempFolder& folder, const std::string& args, const std::string& input) {
  return runCommand(folder, args, input, "");
}

CliRun runCliWithFileSizeLimit(const TempFolder& folder, const std::string& args, long long fileSizeLimit) {
  // SIGXFSZ ignored (inherited through exec): the write then fails with EFBIG instead of
  // killing the program, which is what the program must handle.
  return runCommand(folder, args, "", "trap '' XFSZ && prlimit --fsize=" + std::to_string(fileSizeLimit) + " ");
}

}  // namespace korvex::test
