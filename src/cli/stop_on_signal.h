// SIGINT and SIGTERM during a run or a long command (zip, export, chm): the handler only
// notes the signal; the work sees it through its stop check (a run at its next look, the
// others at their next file) and ends cleanly, so the crawl state is saved and no
// half-written archive or copy is left. The previous handlers come back at the end.
#pragma once

#include <signal.h>

#include "common/stop_check.h"

namespace korvex::cli {

class StopOnSignal {
 public:
  StopOnSignal();
  ~StopOnSignal();
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

  StopCheck check() const;
  // The signal that arrived, 0 when none did.
  int signalNumber() const;

 private:
  struct sigaction m_oldInterrupt {};
  struct sigaction m_oldTerminate {};
};

}  // namespace korvex::cli
