/*
 * Starts korvex-cli with fork and execve, gives it a private home folder and sends its output to a
 * log file, then lets a test signal it, wait for it within a bound and read the log. The
 * constructor builds the argument and environment arrays before it forks. wait reaps the child and
 * sets m_ended, and after that the destructor and signal leave the process id alone. waitUntil
 * polls a condition against the same 60-second bound.
 */
#include "support/cli_child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/test_paths.h"

namespace korvex::test {
namespace {

// Shared by wait and waitUntil; reaching it means a hung test, not a slow one.
constexpr auto kBound = std::chrono::seconds(60);

}  // namespace

CliChild::CliChild(const TempFolder& folder, const std::vector<std::string>& args, const std::string& logName)
    : m_logPath(folder.file(logName)) {
  const std::string program = std::string(testBinDir()) + "/korvex-cli";
  const std::string home = "KORVEX_HOME=" + folder.path() + "/home";
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // Everything the child needs is made before the fork: the child of a threaded process
  // may only make async-signal-safe calls.
  std::vector<char*> rawArgs;
  // The pointers point into argv's strings, which live until the constructor returns, and the
  // child uses them before then.
  for (auto& a : argv) rawArgs.push_back(a.data());
  rawArgs.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e)
    if (std::string(*e).rfind("KORVEX_HOME=", 0) != 0) environment.emplace_back(*e);
  environment.push_back(home);
  std::vector<char*> rawEnvironment;
  for (auto& e : environment) rawEnvironment.push_back(e.data());
  rawEnvironment.push_back(nullptr);
  const std::string workingFolder = folder.path();
  // When fork fails m_pid is -1: wait then returns nothing, and signal and the destructor do
  // nothing.
  m_pid = ::fork();
  if (m_pid == 0) {
    // O_CLOEXEC closes this descriptor at exec, while the dup2 copies on standard output and error
    // stay open because they do not carry the flag.
    int log = ::open(m_logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // On a setup failure the child exits with 127, the same code wait reports when execve fails.
    if (log < 0 || ::chdir(workingFolder.c_str()) != 0) ::_exit(127);
    ::dup2(log, STDOUT_FILENO);
    ::dup2(log, STDERR_FILENO);
    ::execve(program.c_str(), rawArgs.data(), rawEnvironment.data());
    ::_exit(127);
  }
}

CliChild::~CliChild() {
  // Reaping after the kill leaves no zombie behind.
  if (m_pid > 0 && !m_ended) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
}

void CliChild::signal(int signalNumber) const {
  // Once the child has been reaped its id may belong to another process, which is why m_ended is
  // checked.
  if (m_pid > 0 && !m_ended) ::kill(m_pid, signalNumber);
}

std::optional<int> CliChild::wait() {
  if (m_pid <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  int status = 0;
  for (;;) {
    // Polls with WNOHANG every 10 ms because a blocking waitpid has no timeout.
    pid_t done = ::waitpid(m_pid, &status, WNOHANG);
    if (done == m_pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(m_pid, SIGKILL);
      ::waitpid(m_pid, nullptr, 0);
      m_ended = true;
      return std::nullopt;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  m_ended = true;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // For example, a child ended by SIGKILL (9) yields -9; any other status yields -1.
  return WIFSIGNALED(status) ? -WTERMSIG(status) : -1;
}

std::string CliChild::output() const {
  std::ifstream in(m_logPath, std::ios::binary);
  std::ostringstream out;
  // Reads whatever the log holds at the moment of the call, even while the child is still writing.
  out << in.rdbuf();
  return out.str();
}

bool waitUntil(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + kBound;
  // The condition is tested before any sleep, so one that already holds returns at once.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace korvex::test
