// korvex-cli started as a child process that the test can watch and signal at a point it
// chooses (kill -9 once a file shows the state it waits for), then wait for.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace korvex::test {

class CliChild {
 public:
  // Starts korvex-cli with `args` in `folder`, its program home in folder/home, standard
  // output and error into folder/`logName`.
  CliChild(const TempFolder& folder, const std::vector<std::string>& args, const std::string& logName = "child.log");
  ~CliChild();  // kills a child still running
  CliChild(const CliChild&) = delete;
  CliChild& operator=(const CliChild&) = delete;

  pid_t pid() const { return m_pid; }
  void signal(int signalNumber) const;
  // Waits for the child to end; its exit code, or -signal when a signal ended it, or
  // nothing when it is still running after a generous bound (it is then killed).
  std::optional<int> wait();
  std::string output() const;

 private:
  pid_t m_pid = -1;
  std::string m_logPath;
  bool m_ended = false;
};

// Waits until `condition` holds, looking every few milliseconds; false when it does not
// come within a generous bound (a failing test, never a timing measure).
bool waitUntil(const std::function<bool()>& condition);

}  // namespace korvex::test
