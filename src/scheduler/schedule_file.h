// The scheduler file beside a project (site.kxp -> site.sch): seven CR LF lines holding
// the start date, the start time, the stop time and the power-off flag.
#pragma once

#include <string>

#include "common/result.h"

namespace korvex::scheduler {

inline constexpr const char* kPowerOffLine = "Power off";

// What the file stores; also the fields of the scheduler dialog.
struct ScheduleEntry {
  std::string startDate;  // short date text, as the dialog's date field shows it
  std::string startTime;  // HH:MM as typed
  std::string stopTime;   // HH:MM as typed
  bool powerOff = false;
};

// The project path less its last three characters plus "sch".
std::string scheduleFilePath(const std::string& projectPath);

// Reads by position: lines 2, 4 and 6 are the values, lines 1, 3 and 5 are skipped
// unread, and only a line 7 equal to "Power off" sets the flag. Missing lines leave their
// fields empty. Errors: Io when the file cannot be read.
Result<ScheduleEntry> readScheduleFile(const std::string& path);

// Writes the seven lines (overwriting any earlier file), through a temporary file.
Status writeScheduleFile(const std::string& path, const ScheduleEntry& entry);

}  // namespace korvex::scheduler
