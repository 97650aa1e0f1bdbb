/*
 * Tests Scheduler, which reads a seven-line schedule file and starts the crawl on tick() when the
 * clock shows the stored date and start minute. At the stop time it stops the crawl, deletes the
 * file, requests power-off if asked, and decides what the exit check does. SetUp gives the
 * scheduler the FakeCrawl as its crawl control. The crawl's stop runs schedulerStopHook(false) as
 * a user's Stop would. The message lookup renders "<section:entry>", so tests can check how texts
 * are built.
 */
#include "scheduler/scheduler.h"

#include <gtest/gtest.h>

#include "common/file_io.h"
#include "support/recording_user_interface.h"
#include "support/temp_folder.h"

namespace korvex::scheduler {
namespace {

// Start and Stop as the crawl performs them: Stop halts and then runs the stop hook.
class FakeCrawl : public CrawlControl {
 public:
  explicit FakeCrawl(Scheduler& scheduler) : m_scheduler(scheduler) {}
  void start() override {
    ++starts;
    running = true;
  }
  // The crawl is marked as halted before the hook runs, matching the order a real stop follows.
  void stop() override {
    running = false;
    ++stops;
    m_scheduler.schedulerStopHook(false);
  }
  int starts = 0;
  int stops = 0;
  bool running = false;

 private:
  Scheduler& m_scheduler;
};

constexpr LocalTime kDay{2026, 12, 15, 0, 0, 0};

class SchedulerTest : public ::testing::Test {
 protected:
  void SetUp() override { scheduler.setCrawlControl(&crawl); }

  void store(const std::string& start, const std::string& stop, bool powerOff,
             const std::string& date = formatShortDate(kDay)) {
    ASSERT_TRUE(writeScheduleFile(scheduleFilePath(project), {date, start, stop, powerOff}));
    scheduler.loadSchedule(project);
  }
  void tickAt(int hour, int minute, int second = 0) {
    clock.setTimeOfDay(hour, minute, second);
    scheduler.tick();
  }
  // Shadows the library function, so the call names it in full to check this project's schedule
  // file.
  bool fileExists() const { return korvex::fileExists(scheduleFilePath(project)); }

  test::TempFolder folder;
  std::string project = folder.file("site.kxp");
  ManualClock clock{kDay};
  RecordingPowerControl power;
  test::RecordingUserInterface ui;
  Scheduler scheduler{clock, power, ui, [](int section, int entry) { return "<" + std::to_string(section) + ":" + std::to_string(entry) + ">"; }};
  FakeCrawl crawl{scheduler};
};

// The file has seven CRLF lines: three headers, each followed by the date, start time or stop
// time, then a power line that is "Power off" or a single space.
TEST(ScheduleFile, WritesSevenLinesAndReadsThemByPosition) {
  test::TempFolder folder;
  const std::string path = folder.file("site.sch");
  ASSERT_TRUE(writeScheduleFile(path, {"15.12.2026", "01:00", "02:30", true}));
  EXPECT_EQ(*readWholeFile(path), "[Data]\r\n15.12.2026\r\n[Time]\r\n01:00\r\n[Time stop]\r\n02:30\r\nPower off\r\n");
  ASSERT_TRUE(writeScheduleFile(path, {"15.12.2026", "01:00", "", false}));
  EXPECT_EQ(*readWholeFile(path), "[Data]\r\n15.12.2026\r\n[Time]\r\n01:00\r\n[Time stop]\r\n\r\n \r\n");

  struct Case {
    const char* text;
    ScheduleEntry expected;
  };
  // Reading goes by position, so header text is ignored. Only the exact "Power off", with that
  // case and no trailing space, sets powerOff. Missing lines read as empty fields, and an empty
  // file still reads successfully.
  const Case cases[] = {
      {"x\r\nD\r\ny\r\n03:00\r\nz\r\n04:00\r\nPower off\r\n", {"D", "03:00", "04:00", true}},
      {"x\r\nD\r\ny\r\n03:00\r\nz\r\n04:00\r\npower off\r\n", {"D", "03:00", "04:00", false}},
      {"x\r\nD\r\ny\r\n03:00\r\nz\r\n04:00\r\nPower off \r\n", {"D", "03:00", "04:00", false}},
      {"[Data]\r\nD\r\n[Time]\r\n", {"D", "", "", false}},
      {"", {"", "", "", false}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(writeFileAtomically(path, c.text));
    auto got = readScheduleFile(path);
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(got->startDate, c.expected.startDate) << c.text;
    EXPECT_EQ(got->startTime, c.expected.startTime) << c.text;
    EXPECT_EQ(got->stopTime, c.expected.stopTime) << c.text;
    EXPECT_EQ(got->powerOff, c.expected.powerOff) << c.text;
  }
  ASSERT_TRUE(removeFile(path));
  // A file that does not exist reads as nothing, unlike an empty one.
  EXPECT_FALSE(readScheduleFile(path));
  // The schedule file sits beside the project with its extension replaced by ".sch".
  EXPECT_EQ(scheduleFilePath("/p/site.kxp"), "/p/site.sch");
}

TEST(MinutesOfDay, NeedsDigitsAtBothPlaces) {
  // Exactly two digits, a colon, then two digits: "02:30" gives 2 × 60 + 30 = 150, and "12:34:56"
  // ignores its seconds to give 754. Anything else gives -1.
  const std::pair<const char*, int> cases[] = {{"00:00", 0}, {"02:30", 150}, {"23:59", 1439}, {"12:34:56", 754},
                                               {"", -1},     {"2:00", -1},   {"ab:cd", -1},   {"02:3", -1}};
  for (const auto& [text, minutes] : cases) EXPECT_EQ(minutesOfDay(text), minutes) << text;
}

TEST_F(SchedulerTest, WholeScheduledRunStartsStopsAndPowersOff) {
  store("01:00", "02:00", true);
  EXPECT_TRUE(scheduler.schedule().armed);
  EXPECT_TRUE(scheduler.timerEnabled());
  EXPECT_EQ(scheduler.dialogFields().startTime, "01:00");

  tickAt(0, 59, 59);
  EXPECT_EQ(crawl.starts, 0);
  // The start needs the stored minute on the stored date; at 00:59:59 nothing happens, at 01:00:00
  // the crawl starts and panel 1 shows entry 63.
  tickAt(1, 0, 0);
  EXPECT_EQ(crawl.starts, 1);
  EXPECT_TRUE(scheduler.schedule().runActive);
  EXPECT_EQ(ui.panel(1), "<1:63>");
  // Later ticks in the same minute do not start the crawl again, and nothing is stopped before
  // 02:00.
  tickAt(1, 0, 1);  // the same minute starts nothing more
  tickAt(1, 59, 59);
  EXPECT_EQ(crawl.starts, 1);
  EXPECT_EQ(crawl.stops, 0);

  // At the stop time the run ends: the crawl is stopped, the schedule is disarmed, the timer is
  // off and the file is deleted. One power-off is requested, and the exit check quits without
  // asking.
  tickAt(2, 0, 0);
  EXPECT_EQ(crawl.stops, 1);
  EXPECT_EQ(ui.panel(1), "<1:62>");
  EXPECT_TRUE(scheduler.schedule().runEnded);
  EXPECT_FALSE(scheduler.schedule().armed);
  EXPECT_FALSE(scheduler.schedule().runActive);
  EXPECT_FALSE(scheduler.timerEnabled());
  EXPECT_FALSE(fileExists());
  EXPECT_EQ(power.requests(), 1);
  EXPECT_EQ(scheduler.exitCheck(), ExitDecision::QuitNow);
  EXPECT_TRUE(ui.messages().empty());
}

// A Stop not made by the scheduler deletes the file and disables the timer but does not mark the
// run as ended or power off. A second hook call finds no file and still requests nothing.
TEST_F(SchedulerTest, UserStopDeletesTheFileButNeverPowersOff) {
  store("01:00", "02:00", true);
  tickAt(1, 0);
  ASSERT_TRUE(crawl.running);
  crawl.stop();  // the user's Stop
  EXPECT_FALSE(fileExists());
  EXPECT_EQ(power.requests(), 0);
  EXPECT_FALSE(scheduler.schedule().runEnded);
  EXPECT_FALSE(scheduler.timerEnabled());
  scheduler.schedulerStopHook(false);  // a second Stop finds the file gone
  EXPECT_EQ(power.requests(), 0);
}

TEST_F(SchedulerTest, IdleRestartKeepsTheRunAndItsStopTime) {
  store("01:00", "02:00", false);
  tickAt(1, 0);
  // The restart rule stops and starts the crawl again; the scheduled run goes on.
  scheduler.schedulerStopHook(true);
  EXPECT_TRUE(scheduler.schedule().runActive);
  EXPECT_TRUE(scheduler.timerEnabled());
  EXPECT_TRUE(fileExists());
  tickAt(2, 0);
  EXPECT_EQ(crawl.stops, 1);
  EXPECT_TRUE(scheduler.schedule().runEnded);
  EXPECT_FALSE(fileExists());
  EXPECT_EQ(power.requests(), 0);
}

TEST_F(SchedulerTest, CompletionBeforeTheStopTimeEndsTheRun) {
  store("01:00", "02:00", true);
  // The completion hook returns false until a scheduled run is active. Once one is, it ends the
  // run and honours powerOff.
  EXPECT_FALSE(scheduler.schedulerCompletionHook());  // not a scheduled run yet
  tickAt(1, 0);
  tickAt(1, 1);
  EXPECT_TRUE(scheduler.schedulerCompletionHook());
  EXPECT_TRUE(scheduler.schedule().runEnded);
  EXPECT_FALSE(fileExists());
  EXPECT_EQ(power.requests(), 1);
  EXPECT_EQ(scheduler.exitCheck(), ExitDecision::QuitNow);
}

TEST_F(SchedulerTest, UnusableStopTimeSkipsTheStopTest) {
  // For each stop text that minutesOfDay rejects, the run stays active through 23:59. The loop
  // then stops the crawl itself, which deletes the file, and the next store writes the file again.
  for (const char* stop : {"", "2:00", "xx:yy"}) {
    store("01:00", stop, false);
    tickAt(1, 0);
    tickAt(23, 59);
    EXPECT_TRUE(scheduler.schedule().runActive) << stop;
    EXPECT_EQ(crawl.stops, 0) << stop;
    crawl.stop();
    crawl.stops = 0;
  }
}

// A stop time earlier than the start time: one second after the 23:00 start the crawl is stopped.
// Because the clock is still in the start minute, it is started again, leaving the run active with
// the timer off.
TEST_F(SchedulerTest, StopBeforeStartEndsAndRestartsInTheStartMinute) {
  store("23:00", "06:00", false);
  tickAt(23, 0, 0);
  EXPECT_EQ(crawl.starts, 1);
  tickAt(23, 0, 1);
  EXPECT_EQ(crawl.stops, 1);
  EXPECT_EQ(crawl.starts, 2);
  EXPECT_TRUE(scheduler.schedule().runActive);
  EXPECT_FALSE(scheduler.timerEnabled());
}

// The start compares text: "1:00" never matches 01:00, and a clock on the 16th never matches the
// stored 15th.
TEST_F(SchedulerTest, StartNeedsTheExactDateAndMinuteText) {
  store("1:00", "02:00", false);
  tickAt(1, 0);
  EXPECT_EQ(crawl.starts, 0);
  LocalTime other = kDay;
  other.day = 16;
  store("01:00", "02:00", false);
  clock.set(other);
  tickAt(1, 0);
  EXPECT_EQ(crawl.starts, 0);
}

TEST_F(SchedulerTest, OpeningAProjectWithoutScheduleDisarms) {
  store("01:00", "02:00", false);
  std::string other = folder.file("other.kxp");
  // other.kxp has no schedule file beside it, so loading it disarms the scheduler, and the exit
  // check closes normally.
  scheduler.loadSchedule(other);
  EXPECT_FALSE(scheduler.schedule().armed);
  EXPECT_FALSE(scheduler.timerEnabled());
  tickAt(1, 0);
  EXPECT_EQ(crawl.starts, 0);
  EXPECT_EQ(scheduler.exitCheck(), ExitDecision::NormalClose);
}

TEST_F(SchedulerTest, ExitCheckAsksWithTheDialogFields) {
  // The exit question quotes the dialog's date and start time between entries 70, 40 and 71. The
  // queued No keeps the program open and the Yes quits.
  ASSERT_TRUE(scheduler.saveSchedule(project, {"D1", "03:15", "04:00", false}));
  EXPECT_TRUE(fileExists());
  ui.queueAnswers({MessageAnswer::No, MessageAnswer::Yes});
  EXPECT_EQ(scheduler.exitCheck(), ExitDecision::KeepOpen);
  EXPECT_EQ(ui.messages().back().text, "<1:70>D1<1:40>03:15<1:71>");
  // Opening the dialog and cancelling changes the quoted fields, not the schedule.
  scheduler.prepareDialog();
  EXPECT_EQ(scheduler.exitCheck(), ExitDecision::QuitNow);
  EXPECT_EQ(ui.messages().back().text, "<1:70>" + formatShortDate(kDay) + "<1:40>01:00<1:71>");
  EXPECT_EQ(scheduler.schedule().startTime, "03:15");
}

TEST_F(SchedulerTest, ResetDisarmsAndDeletesTheFile) {
  store("01:00", "02:00", true);
  // Resetting disarms, deletes the file and clears the dialog's power-off choice.
  ASSERT_TRUE(scheduler.resetSchedule());
  EXPECT_FALSE(scheduler.schedule().armed);
  EXPECT_FALSE(fileExists());
  EXPECT_FALSE(scheduler.dialogFields().powerOff);
}

}  // namespace
}  // namespace korvex::scheduler
