/*
 * Drives a scheduled run without a window. startLiesAhead decides whether the stored start can
 * still be reached, and runScheduled loops once a second, ticking the scheduler and the running
 * crawl. The loop stops when the run ends, the crawl stops, the start becomes unreachable or the
 * wait is interrupted.
 */
#include "scheduler/scheduled_run.h"

#include <ctime>

namespace korvex::scheduler {
namespace {

constexpr int kDaysAhead = 400;

// Adding 1 to 31 January gives tm_mday 32, which mktime normalises to 1 February. Noon keeps a
// one-hour daylight-saving shift from carrying the date across midnight.
LocalTime daysLater(const LocalTime& day, int days) {
  std::tm tm{};
  tm.tm_year = day.year - 1900;
  tm.tm_mon = day.month - 1;
  tm.tm_mday = day.day + days;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  std::mktime(&tm);  // normalises the day into month and year
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0, 0, 0};
}

}  // namespace

bool startLiesAhead(const Schedule& schedule, const LocalTime& now) {
  const std::string start = schedule.startTime.substr(0, 5);
  const int startMinutes = minutesOfDay(start);
  // minutesOfDay only checks the digits, so these tests reject minutes of 60 or more, as in
  // "07:75", and a separator other than ':'. A text shorter than five characters already fails the
  // first test.
  if (startMinutes < 0 || startMinutes >= 24 * 60 || start[3] > '5' || start[2] != ':') return false;
  // For a start today at 07:30, a time of 07:30 still counts but 07:31 does not.
  if (formatShortDate(now) == schedule.startDate) return startMinutes >= minutesOfDay(formatTimeOfDay(now));
  for (int days = 1; days <= kDaysAhead; ++days)
    if (formatShortDate(daysLater(now, days)) == schedule.startDate) return true;
  return false;
}

ScheduledRunEnd runScheduled(Scheduler& scheduler, ScheduledCrawl& crawl, const Clock& clock,
                             const std::function<bool()>& waitOneSecond) {
  if (!scheduler.schedule().armed) return ScheduledRunEnd::NotArmed;
  if (!startLiesAhead(scheduler.schedule(), clock.now())) return ScheduledRunEnd::NeverStarts;
  scheduler.setCrawlControl(&crawl);
  for (;;) {
    // The scheduler ticks first, so a crawl started in this second gets its dispatcher tick in the
    // same pass.
    scheduler.tick();
    if (crawl.running()) crawl.dispatcherTick();
    if (!crawl.running()) {
      const Schedule& schedule = scheduler.schedule();
      if (schedule.runEnded) return ScheduledRunEnd::Finished;
      // A Stop of the crawl that is not a stop-time end runs schedulerStopHook, which switches the
      // timer off without setting runEnded.
      if (!scheduler.timerEnabled()) return ScheduledRunEnd::Stopped;
      // A start minute missed while the process was held up never comes back.
      if (!schedule.runActive && !startLiesAhead(schedule, clock.now())) return ScheduledRunEnd::NeverStarts;
    }
    if (!waitOneSecond()) {
      // Stopping runs schedulerStopHook(false), which ends an active run without runEnded set, so
      // the computer is not switched off.
      if (crawl.running()) crawl.stop();
      return ScheduledRunEnd::Interrupted;
    }
  }
}

}  // namespace korvex::scheduler
