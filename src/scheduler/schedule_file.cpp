/*
 * Maps a ScheduleEntry to and from the seven-line file beside a project. Writing puts each header
 * line before its value, and reading takes the values back by line position and never looks at the
 * headers.
 */
#include "scheduler/schedule_file.h"

#include "common/file_io.h"
#include "common/text.h"

namespace korvex::scheduler {

std::string scheduleFilePath(const std::string& projectPath) { return companionPath(projectPath, "sch"); }

Result<ScheduleEntry> readScheduleFile(const std::string& path) {
  auto text = readWholeFile(path);
  if (!text) return text.error();
  auto lines = splitLines(*text);
  auto lineAt = [&](std::size_t number) { return number <= lines.size() ? lines[number - 1] : std::string(); };
  ScheduleEntry entry;
  entry.startDate = lineAt(2);
  entry.startTime = lineAt(4);
  entry.stopTime = lineAt(6);
  entry.powerOff = lineAt(7) == kPowerOffLine;
  return entry;
}

Status writeScheduleFile(const std::string& path, const ScheduleEntry& entry) {
  LineWriter out;
  out.line("[Data]").line(entry.startDate);
  out.line("[Time]").line(entry.startTime);
  out.line("[Time stop]").line(entry.stopTime);
  out.line(entry.powerOff ? kPowerOffLine : " ");
  return writeFileAtomically(path, out.text());
}

}  // namespace korvex::scheduler
