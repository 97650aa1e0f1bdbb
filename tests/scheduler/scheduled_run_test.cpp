/*
 * Tests runScheduled, which drives a Scheduler and a ScheduledCrawl against a ManualClock until
 * the scheduled run ends. The fixture's callback advances the clock one second per call. Once
 * called more than maxSeconds times, it returns false, which ends the run as Interrupted.
 * FakeCrawl reports back the way a crawl would: through schedulerCompletionHook when it completes
 * and through schedulerStopHook when it stops or restarts. arm writes a schedule file for the
 * project and loads it before each run.
 */
#include "scheduler/scheduled_run.h"

#include <gtest/gtest.h>

#include <ctime>

#include "common/file_io.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"

namespace korvex::scheduler {
namespace {

// Adds seconds by letting timegm normalise the overflowing field, treating the fields as UTC so no
// time zone or daylight shift applies. For example, 00:59:58 plus 2 gives 01:00:00, and -86400
// gives the day before.
LocalTime plusSeconds(LocalTime t, int seconds) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second + seconds;
  tm.tm_isdst = 0;
  std::time_t flat = ::timegm(&tm);
  ::gmtime_r(&flat, &tm);
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// A crawl that runs until stopped, completes after `completeAfter` ticks, stops itself
// after `stopAfter` ticks, or restarts when idle after `restartAfter` ticks.
class FakeCrawl : public ScheduledCrawl {
 public:
  explicit FakeCrawl(Scheduler& scheduler) : m_scheduler(scheduler) {}
  void start() override {
    ++starts;
    m_running = true;
  }
  void stop() override { halt(false); }
  bool running() const override { return m_running; }
  // The trigger counts start at -1 and ticks counts from 1, so an unset trigger never fires. Only
  // the first matching branch runs on a tick.
  void dispatcherTick() override {
    ++ticks;
    if (ticks == completeAfter) {
      m_running = false;
      completionHandled = m_scheduler.schedulerCompletionHook();
    } else if (ticks == stopAfter) {
      halt(false);
    } else if (ticks == restartAfter) {
      // An idle restart reports the stop with idleRestart set, then starts again, so starts counts
      // both starts.
      halt(true);
      start();
    }
  }
  int starts = 0;
  int ticks = 0;
  int completeAfter = -1;
  int stopAfter = -1;
  int restartAfter = -1;
  bool completionHandled = false;

 private:
  void halt(bool idleRestart) {
    m_running = false;
    m_scheduler.schedulerStopHook(idleRestart);
  }
  Scheduler& m_scheduler;
  bool m_running = false;
};

// Two seconds before 01:00, so each run waits briefly before the start minute.
constexpr LocalTime kStartDay{2026, 12, 15, 0, 59, 58};

class ScheduledRunTest : public ::testing::Test {
 protected:
  void arm(const std::string& start, const std::string& stop, bool powerOff,
           const LocalTime& day = kStartDay) {
    // ASSERT_TRUE inside a void helper ends only this helper on failure, not the calling test.
    ASSERT_TRUE(writeScheduleFile(scheduleFilePath(project), {formatShortDate(day), start, stop, powerOff}));
    scheduler.loadSchedule(project);
  }
  ScheduledRunEnd run(int maxSeconds = 100000) {
    return runScheduled(scheduler, crawl, clock, [&] {
      // Past the limit the callback returns false without moving the clock.
      if (++seconds > maxSeconds) return false;
      clock.set(plusSeconds(clock.now(), 1));
      return true;
    });
  }

  test::TempFolder folder;
  std::string project = folder.file("site.kxp");
  ManualClock clock{kStartDay};
  RecordingPowerControl power;
  test::RecordingUserInterface ui;
  // Message texts render as "section:entry", so a panel text such as "1:62" names the entry that
  // was shown.
  Scheduler scheduler{clock, power, ui, [](int s, int e) { return std::to_string(s) + ":" + std::to_string(e); }};
  FakeCrawl crawl{scheduler};
  int seconds = 0;
};

TEST_F(ScheduledRunTest, WaitsRunsAndStopsAtTheStopTime) {
  arm("01:00", "01:02", true);
  EXPECT_EQ(run(), ScheduledRunEnd::Finished);
  EXPECT_EQ(crawl.starts, 1);
  // One tick per second from 01:00:00 through 01:01:59; at 01:02, that is minute 62 of the day,
  // the run finishes and requests power-off.
  EXPECT_EQ(crawl.ticks, 120);  // 01:00:00 to 01:01:59
  EXPECT_EQ(clock.now().hour * 60 + clock.now().minute, 62);
  EXPECT_EQ(power.requests(), 1);
  EXPECT_FALSE(fileExists(scheduleFilePath(project)));
  EXPECT_EQ(ui.panel(1), "1:62");
}

TEST_F(ScheduledRunTest, ACrawlThatCompletesEndsTheRunAndPowersOffWhenAsked) {
  // The loop reuses one fixture, so the clock and tick count are reset, and power requests are
  // compared as a difference.
  for (bool powerOff : {false, true}) {
    clock.set(kStartDay);
    crawl.ticks = 0;
    crawl.completeAfter = 5;
    int before = power.requests();
    arm("01:00", "02:00", powerOff);
    EXPECT_EQ(run(), ScheduledRunEnd::Finished);
    EXPECT_TRUE(crawl.completionHandled);
    EXPECT_EQ(power.requests() - before, powerOff ? 1 : 0);
    EXPECT_FALSE(fileExists(scheduleFilePath(project)));
  }
}

// The crawl halting itself ends the run as Stopped, with no power-off even though powerOff is set.
TEST_F(ScheduledRunTest, AStopOfTheCrawlsOwnNeverPowersOff) {
  crawl.stopAfter = 3;
  arm("01:00", "02:00", true);
  EXPECT_EQ(run(), ScheduledRunEnd::Stopped);
  EXPECT_EQ(power.requests(), 0);
  EXPECT_FALSE(fileExists(scheduleFilePath(project)));
}

// Restarted at tick 10, the crawl still runs to 01:01, so there are 60 ticks in all and 2 starts.
TEST_F(ScheduledRunTest, AnIdleRestartKeepsTheRunUntilItsStopTime) {
  crawl.restartAfter = 10;
  arm("01:00", "01:01", false);
  EXPECT_EQ(run(), ScheduledRunEnd::Finished);
  EXPECT_EQ(crawl.starts, 2);
  EXPECT_EQ(crawl.ticks, 60);
}

TEST_F(ScheduledRunTest, AnInterruptedWaitStopsTheCrawl) {
  arm("01:00", "02:00", true);
  // The clock reaches 01:00 after two calls, so the crawl is running when the tenth call ends the
  // wait. The crawl is then stopped and no power-off is requested.
  EXPECT_EQ(run(10), ScheduledRunEnd::Interrupted);
  EXPECT_FALSE(crawl.running());
  EXPECT_EQ(power.requests(), 0);
}

TEST_F(ScheduledRunTest, SchedulesThatCanNeverStartAreRefused) {
  // Nothing has been loaded yet, so there is no schedule to run.
  EXPECT_EQ(run(), ScheduledRunEnd::NotArmed);
  const LocalTime yesterday = plusSeconds(kStartDay, -86400);
  const LocalTime nextYear = plusSeconds(kStartDay, 300 * 86400);
  const struct {
    const char* start;
    LocalTime day;
    ScheduledRunEnd end;
  } cases[] = {
      {"00:30", kStartDay, ScheduledRunEnd::NeverStarts},  // earlier today
      {"01:00", yesterday, ScheduledRunEnd::NeverStarts},
      {"1:00", kStartDay, ScheduledRunEnd::NeverStarts},
      {"25:00", kStartDay, ScheduledRunEnd::NeverStarts},
      {"", kStartDay, ScheduledRunEnd::NeverStarts},
      {"01:00", nextYear, ScheduledRunEnd::Interrupted},  // waits until interrupted
  };
  for (const auto& c : cases) {
    clock.set(kStartDay);
    // seconds counts across calls of run, so each case resets it.
    seconds = 0;
    arm(c.start, "02:00", false, c.day);
    EXPECT_EQ(run(3), c.end) << c.start;
    EXPECT_EQ(crawl.starts, 0) << c.start;
  }
}

}  // namespace
}  // namespace korvex::scheduler
