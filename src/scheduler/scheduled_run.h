// A scheduled run without windows: waits for the schedule's start, lets the crawl run,
// and ends when the scheduled run has ended (stop time or completion) or the crawl was
// stopped otherwise. The command line's "run --scheduled" is built on it.
#pragma once

#include <functional>

#include "scheduler/scheduler.h"

namespace korvex::scheduler {

// The crawl as a scheduled run drives it. Its Stop runs `schedulerStopHook`, its
// completion runs `schedulerCompletionHook`, as in the desktop program.
class ScheduledCrawl : public CrawlControl {
 public:
  virtual bool running() const = 0;
  // The one-second dispatcher tick of a running crawl.
  virtual void dispatcherTick() = 0;
};

enum class ScheduledRunEnd {
  Finished,      // ended by its stop time or by completing
  Stopped,       // the crawl stopped on its own account (a limit, an error)
  NotArmed,      // the project has no schedule
  NeverStarts,   // the start date and time do not lie ahead (or are not a date and time)
  Interrupted,   // the wait was interrupted (a signal); a running crawl was stopped
};

// Whether the start test can still fire: the start time is an HH:MM time of day and the
// start date is today with that minute not yet past, or one of the next 400 days.
bool startLiesAhead(const Schedule& schedule, const LocalTime& now);

// Ticks the scheduler, and the crawl while it runs, once per `waitOneSecond` (which
// returns false when the wait is interrupted) until the run ends. The scheduler must
// have loaded the project's schedule; `crawl` becomes its crawl control.
ScheduledRunEnd runScheduled(Scheduler& scheduler, ScheduledCrawl& crawl, const Clock& clock,
                             const std::function<bool()>& waitOneSecond);

}  // namespace korvex::scheduler
