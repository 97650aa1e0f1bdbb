// The main window's half of the scheduler: the one-second timer named "scheduler", the
// clock and power layers the scheduler uses (the system's, or a test's), and the crawl
// commands it calls at the set times.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "scheduler/clock.h"
#include "scheduler/power_control.h"
#include "scheduler/scheduler.h"

namespace korvex::shell {

class WindowScheduler : public QObject, private scheduler::CrawlControl {
  Q_OBJECT
 public:
  // `start` and `stop` are the window's Start and Stop commands; `ui` outlives this.
  // The timer is a child of `parent` (the main window), so tests find it by name.
  WindowScheduler(UserInterface& ui, TextLookup text, std::function<void()> start, std::function<void()> stop,
                  QObject* parent);
  ~WindowScheduler() override;

  // Replaces the clock and the power layer (tests: a manual clock, a recording power
  // layer); both outlive this object. The schedule starts over: call it before a project
  // is opened.
  void useLayers(const scheduler::Clock& clock, scheduler::PowerControl& power);

  scheduler::Scheduler& core() { return *m_scheduler; }
  const scheduler::Clock& clock() const { return *m_clock; }

  // A project was opened: its schedule is armed, or nothing is when it has none.
  void projectOpened(const std::string& projectPath);
  // The open project was closed (deleted): nothing stays armed.
  void projectClosed();
  // The dialog's OK: stores and arms the fields. Errors: the file could not be written.
  Status save(const std::string& projectPath, const scheduler::ScheduleEntry& fields);
  // One tick of the timer (`schedulerTimer`): the stop test, then the start test.
  void schedulerTimer();
  // The crawl's hooks (see Scheduler).
  void stopHook(bool idleRestart);
  bool completionHook();
  // The window's close asks this first.
  scheduler::ExitDecision exitCheck() { return m_scheduler->exitCheck(); }

 private:
  void start() override { m_start(); }
  void stop() override { m_stop(); }
  void followTimerFlag();
  void makeScheduler();

  UserInterface& m_ui;
  TextLookup m_text;
  std::function<void()> m_start;
  std::function<void()> m_stop;
  scheduler::SystemClock m_systemClock;
  scheduler::SystemdPowerControl m_systemPower;
  const scheduler::Clock* m_clock = &m_systemClock;
  scheduler::PowerControl* m_power = &m_systemPower;
  std::unique_ptr<scheduler::Scheduler> m_scheduler;
  QTimer* m_timer = nullptr;
};

}  // namespace korvex::shell
