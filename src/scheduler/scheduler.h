// The scheduler of the open project: starts it at a set date and time, stops it at a set
// time of day, and can switch the computer off when the scheduled run ends. The front end
// calls `tick` once a second while `timerEnabled()`; the crawl's Stop and completion call
// the two hooks. Everything here runs on the interface thread.
#pragma once

#include <string>

#include "common/result.h"
#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "scheduler/clock.h"
#include "scheduler/power_control.h"
#include "scheduler/schedule_file.h"

namespace korvex::scheduler {

// The open project's schedule. All flags are false when the program starts.
struct Schedule {
  std::string startDate;
  std::string startTime;
  std::string stopTime;
  bool powerOff = false;
  bool armed = false;      // a schedule is stored for the open project and watched
  bool runActive = false;  // the crawl now running was started by the scheduler
  bool runEnded = false;   // a scheduled run has ended (stop time or completion)
};

// The crawl's Start and Stop commands as the scheduler calls them. Stop must run
// `Scheduler::schedulerStopHook(false)` after halting the crawl, as every Stop does.
class CrawlControl {
 public:
  virtual ~CrawlControl() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
};

// What closing the main window should do.
enum class ExitDecision {
  QuitNow,      // quit at once, saving nothing
  KeepOpen,     // the user said No
  NormalClose,  // no schedule concerns: the usual close
};

inline constexpr const char* kDefaultStartTime = "01:00";
inline constexpr const char* kDefaultStopTime = "02:00";

class Scheduler {
 public:
  // The clock, the power layer and the interface must outlive the scheduler. `text`
  // gives the language entries it shows (1:62, 1:63, and 1:70, 1:40, 1:71 on closing).
  Scheduler(const Clock& clock, PowerControl& power, UserInterface& ui, TextLookup text);

  // The crawl the scheduler starts and stops; may be null while there is none.
  void setCrawlControl(CrawlControl* control) { m_control = control; }

  // Opening a project: arms the schedule stored beside it, or disarms when there is none
  // (a schedule of the previous project no longer applies). No message either way.
  void loadSchedule(const std::string& projectPath);
  // The dialog's OK: stores `fields` beside the project, arms them and starts the timer.
  Status saveSchedule(const std::string& projectPath, const ScheduleEntry& fields);
  // Opening the dialog: today's date, "01:00" and "02:00"; the power-off box keeps its state.
  void prepareDialog();
  // A new project was created: nothing is armed.
  void disarm() { m_schedule.armed = false; }
  // The options dialog's reset (after its confirmation): disarms, deletes the file, and
  // puts the default times and a clear power-off box into the dialog.
  Status resetSchedule();
  // Removes the scheduler file; a missing file is no error.
  Status deleteScheduleFile();

  // One tick of the one-second timer: the stop test, then the start test.
  void tick();

  // Run by every Stop after the crawl is halted. Unless the stop is part of an idle
  // restart it switches the timer off, and it ends a scheduled run: the file is deleted
  // and, when the run had ended by its stop time and power-off is set, the computer is
  // switched off.
  void schedulerStopHook(bool idleRestart);
  // Run when a crawl completes with nothing left to fetch, after the state is saved.
  // Returns true when it handled the end of a scheduled run (the caller then shows no
  // completion message).
  bool schedulerCompletionHook();
  // The main window's close asks this first.
  ExitDecision exitCheck();
  // Switches the computer off through the power layer; a refusal is shown as an error.
  void powerOffComputer();

  const Schedule& schedule() const { return m_schedule; }
  const ScheduleEntry& dialogFields() const { return m_dialog; }
  ScheduleEntry& dialogFields() { return m_dialog; }
  bool timerEnabled() const { return m_timerEnabled; }
  void setTimerEnabled(bool enabled) { m_timerEnabled = enabled; }
  const std::string& scheduleFile() const { return m_path; }

 private:
  const Clock& m_clock;
  PowerControl& m_power;
  UserInterface& m_ui;
  TextLookup m_text;
  CrawlControl* m_control = nullptr;
  Schedule m_schedule;
  ScheduleEntry m_dialog{{}, kDefaultStartTime, kDefaultStopTime, false};
  std::string m_path;  // the open project's scheduler file
  bool m_timerEnabled = false;
};

// Minutes since midnight of an HH:MM text (characters 1-2 and 4-5), or -1 when those
// characters are not digits or the text is shorter.
int minutesOfDay(const std::string& hhmm);

}  // namespace korvex::scheduler
