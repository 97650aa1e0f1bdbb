#include "common/process_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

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
    ::setpgid(0, 0);  // its own group, so a time-out ends its children too
    int devNull = ::open("/dev/null", O_RDWR);
    if (devNull >= 0) {
      ::dup2(devNull, 0);
      ::dup2(devNull, 1);
      ::dup2(devNull, 2);
      if (devNull > 2) ::close(devNull);
    }
    if (folder && ::chdir(folder) != 0) failInChild(report[1], 1);
    ::execv(program.c_str(), args.data());
    failInChild(report[1], 2);
  }
  ::setpgid(pid, pid);  // also from here, so the group exists whichever runs first
  ::close(report[1]);

  ChildFailure failure{};
  ssize_t got;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    ::waitpid(pid, nullptr, 0);
    std::string what = failure.step == 1 ? "Cannot enter folder " + options.workingFolder : "Cannot start program";
    return makeError(ErrorCode::NotFound, what + " (" + std::strerror(failure.err) + ")", argv[0]);
  }

  using Clock = std::chrono::steady_clock;
  const auto started = Clock::now();
  auto nextCallback = started + std::chrono::seconds(1);
  int status = 0;
  for (;;) {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR)
      return makeError(ErrorCode::Io, std::string("Lost the program (") + std::strerror(errno) + ")", argv[0]);
    auto now = Clock::now();
    if (now - started >= options.timeout) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return makeError(ErrorCode::Cancelled, "The program did not end in time and was stopped", argv[0]);
    }
    if (stopAsked(options.stop)) {
      ::kill(-pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return makeError(ErrorCode::Cancelled, "The program was stopped on request", argv[0]);
    }
    if (options.whileWaiting && now >= nextCallback) {
      options.whileWaiting();
      nextCallback = now + std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return makeError(ErrorCode::Io, "The program was ended by signal " + std::to_string(WTERMSIG(status)), argv[0]);
}

}  // namespace korvex
