// Switching the computer off at the end of a scheduled run: a small interface with the
// real systemd implementation and a recording fake side by side.
#pragma once

#include "common/result.h"

namespace korvex::scheduler {

class PowerControl {
 public:
  virtual ~PowerControl() = default;
  // Asks the system to switch the computer off. Errors: the request failed or was refused.
  virtual Status powerOff() = 0;
};

// Runs "systemctl poweroff" (an argument vector, no shell), waiting at most a minute.
class SystemdPowerControl : public PowerControl {
 public:
  Status powerOff() override;
};

// Counts the requests and switches nothing off; for tests and dry runs.
class RecordingPowerControl : public PowerControl {
 public:
  Status powerOff() override {
    ++m_requests;
    return Status::success();
  }
  int requests() const { return m_requests; }

 private:
  int m_requests = 0;
};

}  // namespace korvex::scheduler
