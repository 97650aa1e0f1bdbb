#include "common/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

extern char** environ;

namespace korvex {
namespace {

bool isExecutableFile(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// What the child reports through the close-on-exec pipe when exec or its set-up fails.
struct ChildFailure {
  int step;  // 1 chdir, 2 exec
  int err;
};

[[noreturn]] void failInChild(int pipeFd, int step) {
  ChildFailure failure{step, errno};
  ssize_t ignored = ::write(pipeFd, &failure, sizeof failure);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

std::string findExecutable(const std::string& name) {
  if (name.empty()) return {};
  if (name.find('/') != std::string::npos) return isExecutableFile(name) ? name : std::string();
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string dir = dirs.substr(start, end - start);
    if (dir.empty()) dir = ".";
    std::string candidate = dir + "/" + name;
    if (isExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  return {};
}

namespace {

// The child's environment: this process's, with the options' entries replacing or
// joining it.
std::vector<std::string> childEnvironment(const ProcessOptions& options) {
  std::vector<std::string> texts;
  for (char** e = environ; e && *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& extra : options.environment) replaced = replaced || extra.rfind(name, 0) == 0;
    if (!replaced) texts.push_back(entry);
  }
  for (const auto& extra : options.environment) texts.push_back(extra);
  return texts;
}

// Collected output goes to a temporary file that no other process can open by name;
// -1 with errno set when none can be made.
int openOutputFile() {
  int fd = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0) {
    char name[] = "/tmp/korvex-output-XXXXXX";
    fd = ::mkostemp(name, O_CLOEXEC);
    if (fd >= 0) ::unlink(name);
  }
  return fd;
}

void readOutputFile(int fd, std::string& output) {
  if (::lseek(fd, 0, SEEK_SET) != 0) return;
  output.clear();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
}

// The child's side of the fork: its own process group, /dev/null for its standard
// streams (or the output file for its output), the working folder, then the program.
// Only async-signal-safe calls; a failure is written to `report` and ends the child.
[[noreturn]] void becomeProgram(const std::string& program, std::vector<char*>& args, char* const* environment,
                                const char* folder, int outputFd, int report) {
  ::setpgid(0, 0);  // its own group, so a time-out ends its children too
  int devNull = ::open("/dev/null", O_RDWR);
  if (devNull >= 0) {
    ::dup2(devNull, 0);
    ::dup2(devNull, 1);
    ::dup2(devNull, 2);
    if (devNull > 2) ::close(devNull);
  }
  if (outputFd >= 0) {
    ::dup2(outputFd, 1);
    ::dup2(outputFd, 2);
  }
  if (folder && ::chdir(folder) != 0) failInChild(report, 1);
  ::execve(program.c_str(), args.data(), environment);
  failInChild(report, 2);
}

// What the child wrote before exec failed, if it did: the pipe closes unread on a
// successful exec.
std::optional<ChildFailure> readChildFailure(int report) {
  ChildFailure failure{};
  ssize_t got;
  do {
    got = ::read(report, &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report);
  if (got == static_cast<ssize_t>(sizeof failure)) return failure;
  return std::nullopt;
}

// Waits for the program's end, calling `whileWaiting` about once a second; past the
// time-out its whole group is killed.
Result<int> waitForProgram(pid_t pid, const std::string& name, const ProcessOptions& options) {
  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto nextCallback = started + std::chrono::seconds(1);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR)
      return makeError(ErrorCode::Io, std::string("Lost the program (") + std::strerror(errno) + ")", name);
    auto now = Clock::now();
    if (now - started >= options.timeout) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return makeError(ErrorCode::Cancelled, "The program did not end in time and was stopped", name);
    }
    if (stopAsked(options.stop)) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return makeError(ErrorCode::Cancelled, "The program was stopped on request", name);
    }
    if (options.whileWaiting && now >= nextCallback) {
      options.whileWaiting();
      nextCallback = now + std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return makeError(ErrorCode::Io, "The program was ended by signal " + std::to_string(WTERMSIG(status)), name);
}

}  // namespace

Result<int> runAndWait(const std::vector<std::string>& argv, const ProcessOptions& options) {
  if (argv.empty()) return makeError(ErrorCode::NotFound, "No program to run");
  std::string program = findExecutable(argv[0]);
  if (program.empty()) return makeError(ErrorCode::NotFound, "Program not found", argv[0]);

  // Everything the child needs is prepared before fork: after it only async-signal-safe
  // calls are made.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const char* folder = options.workingFolder.empty() ? nullptr : options.workingFolder.c_str();
  std::vector<std::string> environmentTexts = childEnvironment(options);
  std::vector<char*> environment;
  for (auto& entry : environmentTexts) environment.push_back(entry.data());
  environment.push_back(nullptr);

  int outputFd = -1;
  if (options.output) {
    outputFd = openOutputFile();
    if (outputFd < 0)
      return makeError(ErrorCode::Io, std::string("Cannot collect the program's output (") + std::strerror(errno) + ")",
                       argv[0]);
  }
  struct FdCloser {
    int fd;
    ~FdCloser() {
      if (fd >= 0) ::close(fd);
    }
  } outputCloser{outputFd};

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0)
    return makeError(ErrorCode::Io, std::string("Cannot start program (") + std::strerror(errno) + ")", argv[0]);

  pid_t pid = ::fork();
  if (pid < 0) {
    int err = errno;
    ::close(report[0]);
    ::close(report[1]);
    return makeError(ErrorCode::Io, std::string("Cannot start program (") + std::strerror(err) + ")", argv[0]);
  }
  if (pid == 0) {
    ::close(report[0]);
    becomeProgram(program, args, environment.data(), folder, outputFd, report[1]);
  }
  ::setpgid(pid, pid);  // also from here, so the group exists whichever runs first
  ::close(report[1]);

  if (const std::optional<ChildFailure> failure = readChildFailure(report[0])) {
    ::waitpid(pid, nullptr, 0);
    std::string what = failure->step == 1 ? "Cannot enter folder " + options.workingFolder : "Cannot start program";
    return makeError(ErrorCode::NotFound, what + " (" + std::strerror(failure->err) + ")", argv[0]);
  }
  Result<int> ended = waitForProgram(pid, argv[0], options);
  if (options.output) readOutputFile(outputFd, *options.output);
  return ended;
}

}  // namespace korvex
