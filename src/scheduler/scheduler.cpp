/*
 * Keeps the open project's schedule in memory and in its scheduler file, and acts on it from the
 * one-second tick and the crawl's hooks. Loading or saving arms the schedule and enables the
 * timer. Each tick tests the stop time of a run it started, then the start date and minute. The
 * hooks end a scheduled run, delete the file and may switch the computer off, while exitCheck
 * reads the same flags.
 */
#include "scheduler/scheduler.h"

#include <utility>

#include "common/file_io.h"
#include "common/language_texts.h"

namespace korvex::scheduler {
namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

int minutesOfDay(const std::string& hhmm) {
  if (hhmm.size() < 5 || !isDigit(hhmm[0]) || !isDigit(hhmm[1]) || !isDigit(hhmm[3]) || !isDigit(hhmm[4]))
    return -1;
  // For "07:45" the result is (0*10+7)*60 + 4*10+5 = 465.
  return ((hhmm[0] - '0') * 10 + (hhmm[1] - '0')) * 60 + (hhmm[3] - '0') * 10 + (hhmm[4] - '0');
}

Scheduler::Scheduler(const Clock& clock, PowerControl& power, UserInterface& ui, TextLookup text)
    : m_clock(clock), m_power(power), m_ui(ui), m_text(std::move(text)) {}

void Scheduler::loadSchedule(const std::string& projectPath) {
  m_path = scheduleFilePath(projectPath);
  auto entry = readScheduleFile(m_path);
  // With no readable file there is no schedule: the timer stops, and the dialog gets the default
  // times while keeping its date and power-off box.
  if (!entry) {
    m_schedule.armed = false;
    m_timerEnabled = false;
    m_dialog.startTime = kDefaultStartTime;
    m_dialog.stopTime = kDefaultStopTime;
    return;
  }
  m_schedule.armed = true;
  m_schedule.runEnded = false;
  m_schedule.startDate = entry->startDate;
  m_schedule.startTime = entry->startTime;
  m_schedule.stopTime = entry->stopTime;
  m_schedule.powerOff = entry->powerOff;
  m_schedule.runActive = false;
  m_dialog = *entry;
  m_timerEnabled = true;
}

Status Scheduler::saveSchedule(const std::string& projectPath, const ScheduleEntry& fields) {
  m_path = scheduleFilePath(projectPath);
  // The dialog keeps the typed fields even when the write fails; only the armed schedule waits for
  // a successful write.
  m_dialog = fields;
  Status written = writeScheduleFile(m_path, fields);
  if (!written) return written;
  m_schedule.armed = true;
  m_schedule.runEnded = false;
  m_schedule.startDate = fields.startDate;
  m_schedule.startTime = fields.startTime;
  m_schedule.stopTime = fields.stopTime;
  m_schedule.powerOff = fields.powerOff;
  m_timerEnabled = true;
  return Status::success();
}

void Scheduler::prepareDialog() {
  m_dialog.startDate = formatShortDate(m_clock.now());
  m_dialog.startTime = kDefaultStartTime;
  m_dialog.stopTime = kDefaultStopTime;
}

Status Scheduler::resetSchedule() {
  m_schedule.armed = false;
  m_dialog.startTime = kDefaultStartTime;
  m_dialog.stopTime = kDefaultStopTime;
  m_dialog.powerOff = false;
  return deleteScheduleFile();
}

Status Scheduler::deleteScheduleFile() {
  // Without a loaded or saved project there is no path, so there is nothing to delete.
  if (m_path.empty()) return Status::success();
  return removeFile(m_path);
}

void Scheduler::tick() {
  if (!m_timerEnabled) return;
  const LocalTime time = m_clock.now();
  const std::string now = formatTimeOfDay(time);

  if (m_schedule.runActive) {
    // A stop time that is empty or not HH:MM cannot be compared: the test is skipped.
    int stopMinutes = minutesOfDay(m_schedule.stopTime);
    // The comparison is by minutes of the day, so a stop time of 02:00 fires at any tick from
    // 02:00 to 23:59.
    if (stopMinutes >= 0 && minutesOfDay(now) >= stopMinutes) {
      m_ui.setStatusPanel(1, m_text(texts::kStoppingTheProject));
      // runEnded is set before Stop because schedulerStopHook reads it to decide on power-off.
      m_schedule.runEnded = true;
      m_schedule.armed = false;
      if (m_control) m_control->stop();
    }
  }

  // Runs in the same tick after the stop test, so a run stopped within its own start
  // minute is started once more.
  if (!m_schedule.runActive && formatShortDate(time) == m_schedule.startDate &&
      m_schedule.startTime.substr(0, 5) == now) {
    m_schedule.runActive = true;
    m_ui.setStatusPanel(1, m_text(texts::kStartingTheScheduledProject));
    m_ui.processPendingMessages();
    if (m_control) m_control->start();
  }
}

void Scheduler::schedulerStopHook(bool idleRestart) {
  // An idle restart leaves both the timer and the scheduled run untouched.
  if (idleRestart) return;
  m_timerEnabled = false;
  // A Stop of a crawl the scheduler did not start only switches the timer off.
  if (!m_schedule.runActive) return;
  m_schedule.runActive = false;
  (void)deleteScheduleFile();
  if (m_schedule.runEnded && m_schedule.powerOff) powerOffComputer();
}

bool Scheduler::schedulerCompletionHook() {
  // Returning false for a crawl the scheduler did not start leaves the completion message to the
  // caller.
  if (!m_schedule.runActive) return false;
  m_schedule.runActive = false;
  m_schedule.runEnded = true;
  (void)deleteScheduleFile();
  if (m_schedule.powerOff) powerOffComputer();
  return true;
}

ExitDecision Scheduler::exitCheck() {
  // Once a scheduled run has ended, the window closes without asking.
  if (m_schedule.runEnded) return ExitDecision::QuitNow;
  if (!m_schedule.armed) return ExitDecision::NormalClose;
  // The question shows the start date and time as the dialog fields hold them.
  std::string question = m_text(texts::kTheProjectIsScheduledToStart) + m_dialog.startDate + m_text(texts::kAt) +
                         m_dialog.startTime + m_text(texts::kIfYouQuitNowItWill);
  return m_ui.showMessage(MessageKind::Confirmation, question, MessageButtons::YesNo) == MessageAnswer::Yes
             ? ExitDecision::QuitNow
             : ExitDecision::KeepOpen;
}

void Scheduler::powerOffComputer() {
  Status done = m_power.powerOff();
  // A refusal is shown to the user, not returned, so neither hook has an error to pass on.
  if (!done) m_ui.showMessage(MessageKind::Error, done.error().describe(), MessageButtons::Ok);
}

}  // namespace korvex::scheduler
