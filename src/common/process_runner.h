// Starting an outside program and waiting for it: an argument vector handed to exec
// (never a shell), a working folder, and a bound on the wait after which it is killed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "common/result.h"
#include "common/stop_check.h"

namespace korvex {

struct ProcessOptions {
  // Folder the program starts in; empty keeps the caller's.
  std::string workingFolder;
  // The longest wait; when it passes, the program and its children are killed and the
  // call fails with Cancelled.
  std::chrono::milliseconds timeout{std::chrono::minutes(10)};
  // Called about once a second while waiting (a front end repaints its window there).
  std::function<void()> whileWaiting;
  // When set, the program's standard output and error are collected here (through an
  // unlinked temporary file, so a talkative program never blocks on a full pipe).
  std::string* output = nullptr;
  // "NAME=value" entries set for the program on top of this process's environment
  // (e.g. LC_ALL=C for output in one language).
  std::vector<std::string> environment;
  // Asked while waiting (several times a second); when it answers true the program and
  // its children are killed and the call fails with Cancelled.
  StopCheck stop;
};

// Runs argv[0] (a path, or a name looked up in PATH) with the arguments argv[1..]. Its
// standard input is /dev/null; its output and error too unless `options.output` is set. Returns the exit code. Errors: NotFound
// when the program cannot be found or started, Io when a signal ended it, Cancelled on a
// time-out or a stop. Any thread may call it; it blocks that thread until the program ends.
Result<int> runAndWait(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// The full path of `name` as PATH finds it (an executable regular file), or empty. A
// name with a "/" is returned as it is when it names an executable.
std::string findExecutable(const std::string& name);

}  // namespace korvex
