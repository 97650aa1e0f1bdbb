/*
 * Connects a scheduler::Scheduler to a one-second QTimer and to the window's Start and Stop
 * commands, which it hands to the scheduler as its CrawlControl. Every call that may change the
 * scheduler's timer flag ends with followTimerFlag. That call starts or stops the QTimer to match,
 * so the timer runs only while the scheduler asks for it.
 */
#include "shell/ui/window_scheduler.h"

namespace korvex::shell {

WindowScheduler::WindowScheduler(UserInterface& ui, TextLookup text, std::function<void()> start,
                                 std::function<void()> stop, QObject* parent)
    : m_ui(ui), m_text(std::move(text)), m_start(std::move(start)), m_stop(std::move(stop)) {
  m_timer = new QTimer(parent);
  m_timer->setObjectName("scheduler");
  m_timer->setInterval(1000);
  connect(m_timer, &QTimer::timeout, this, [this] { schedulerTimer(); });
  makeScheduler();
}

WindowScheduler::~WindowScheduler() = default;

void WindowScheduler::makeScheduler() {
  // The scheduler is built anew here, dropping any loaded schedule; m_clock and m_power must point
  // at layers that are still alive.
  m_scheduler = std::make_unique<scheduler::Scheduler>(*m_clock, *m_power, m_ui, m_text);
  m_scheduler->setCrawlControl(this);
  followTimerFlag();
}

void WindowScheduler::useLayers(const scheduler::Clock& clock, scheduler::PowerControl& power) {
  m_clock = &clock;
  m_power = &power;
  makeScheduler();
}

void WindowScheduler::followTimerFlag() {
  // Calling start on a running QTimer would restart its interval, so a matching state returns
  // early.
  if (m_scheduler->timerEnabled() == m_timer->isActive()) return;
  if (m_scheduler->timerEnabled())
    m_timer->start();
  else
    m_timer->stop();
}

void WindowScheduler::projectOpened(const std::string& projectPath) {
  m_scheduler->loadSchedule(projectPath);
  followTimerFlag();
}

void WindowScheduler::projectClosed() {
  m_scheduler->disarm();
  m_scheduler->setTimerEnabled(false);
  followTimerFlag();
}

Status WindowScheduler::save(const std::string& projectPath, const scheduler::ScheduleEntry& fields) {
  Status saved = m_scheduler->saveSchedule(projectPath, fields);
  followTimerFlag();
  return saved;
}

void WindowScheduler::schedulerTimer() {
  m_scheduler->tick();
  followTimerFlag();
}

void WindowScheduler::stopHook(bool idleRestart) {
  m_scheduler->schedulerStopHook(idleRestart);
  followTimerFlag();
}

bool WindowScheduler::completionHook() {
  bool handled = m_scheduler->schedulerCompletionHook();
  followTimerFlag();
  return handled;
}

}  // namespace korvex::shell
