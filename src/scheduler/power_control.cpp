/*
 * Switches the machine off by running systemctl's poweroff verb and turning its outcome into a
 * Status.
 */
#include "scheduler/power_control.h"

#include "common/process_runner.h"

namespace korvex::scheduler {

Status SystemdPowerControl::powerOff() {
  ProcessOptions options;
  options.timeout = std::chrono::minutes(1);
  auto code = runAndWait({"systemctl", "poweroff"}, options);
  // A failure to run the command is passed on unchanged, and a nonzero exit code becomes a Refused
  // error that carries the code.
  if (!code) return code.error();
  if (*code != 0)
    return makeError(ErrorCode::Refused, "The system refused to switch off (systemctl exit code " +
                                             std::to_string(*code) + ")");
  return Status::success();
}

}  // namespace korvex::scheduler
