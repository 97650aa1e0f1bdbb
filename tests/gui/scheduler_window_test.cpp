// The scheduler in the main window: the dialog storing a schedule, the one-second timer
// starting and stopping the open project at the times a hand-set clock reaches, the
// completion and stop hooks with the power layer (a recording fake), the schedule loaded
// when a project opens, and the close confirmation while a schedule is armed.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <string>

#include "common/file_io.h"
#include "gui/dialog_driver.h"
#include "gui/main_window_fixture.h"
#include "project/project_writer.h"
#include "scheduler/clock.h"
#include "scheduler/power_control.h"
#include "scheduler/schedule_file.h"
#include "shell/ui/window_scheduler.h"

using namespace korvex;
using korvex::test::whenShown;
using korvex::test::WindowFixture;

namespace {

// A crawl that runs until it is stopped or told that it has completed, calling the
// scheduler's hooks as the engine does.
class FakeRunner : public shell::CrawlRunner {
 public:
  // Keeps the environment so that stop() and complete() can call the scheduler hooks it carries,
  // as the engine would.
  explicit FakeRunner(crawl::CrawlEnvironment environment) : m_env(std::move(environment)) {}
  // Counts the call and switches the state to running with Stop allowed. No crawl work happens, so
  // the test drives the rest through the hand-set clock and complete().
  Status start() override {
    ++starts;
    m_state.running = true;
    m_state.startAllowed = false;
    m_state.stopAllowed = true;
    return Status();
  }
  // Retrying failed addresses counts as an ordinary start here.
  Status startRetryingFailed() override { return start(); }
  // Passes false to the stop hook. The user-stop row of theHooksEndAScheduledRun shows that such
  // an end never powers off, even with powerOff set, yet still removes the schedule file.
  void stop() override {
    ++stops;
    halt();
    if (m_env.schedulerStopHook) m_env.schedulerStopHook(false);
  }
  // Only the test calls this, to stand for a finished run. The completion message is counted only
  // when no hook is set or the hook returns false. Both completion rows expect 0, so the armed
  // scheduler takes that message over.
  void complete() {
    halt();
    if (!m_env.schedulerCompletionHook || !m_env.schedulerCompletionHook()) ++completionMessages;
  }
  // Streams are not modelled, so aborting one does nothing.
  void abortStream(int) override {}
  // Ticks are not modelled; the scheduler's timer is driven directly through at().
  void tick() override {}
  crawl::EngineState state() const override { return m_state; }

  // Counters the tests read after each step to see what the scheduler asked of the runner.
  int starts = 0;
  int stops = 0;
  int completionMessages = 0;

 private:
  // Shared by stop() and complete(): Start becomes allowed again and Stop does not, the idle state
  // a new start needs.
  void halt() {
    m_state.running = false;
    m_state.startAllowed = true;
    m_state.stopAllowed = false;
  }
  crawl::CrawlEnvironment m_env;
  crawl::EngineState m_state;
};

// Builds a main window whose runner factory hands out FakeRunners. Keeps a raw pointer to the
// latest one, so tests can read its counters and call complete().
struct SchedulerFixture {
  SchedulerFixture()
      : f([this](crawl::CrawlEnvironment environment) {
          auto made = std::make_unique<FakeRunner>(std::move(environment));
          runner = made.get();
          return made;
        }) {
    // Puts in the manual clock and the recording power fake before any project opens. Every
    // schedule decision then reads the time set by at(), and power requests are only counted.
    f.window->windowScheduler().useLayers(clock, power);
  }

  // Creates a site project under the fixture's home. Returns the path, or an empty string when
  // creation fails. The settings the writer fills in are dropped.
  std::string makeProject(const std::string& name) {
    project::SiteProjectRequest request;
    request.path = f.home.file(name);
    request.typedAddress = "http://127.0.0.1:1/";
    request.info = {"01.02.2026", "tester", "first"};
    project::ProjectSettings ignored;
    if (!project::createSiteProject(request, f.context.protector, ignored)) return {};
    return request.path;
  }
  // True when the window accepted and opened the project; this is also the moment a stored
  // schedule is loaded.
  bool open(const std::string& path) { return f.window->openProject(QString::fromStdString(path)); }
  // Sets the time of day, then calls the timer handler directly. Each step therefore runs exactly
  // one scheduler check at that minute, with no wait for the real one-second QTimer.
  void at(int hour, int minute) {
    clock.setTimeOfDay(hour, minute);
    f.window->windowScheduler().schedulerTimer();
  }
  // The QTimer named "scheduler" is active only while a schedule is armed.
  bool timerOn() { return f.window->findChild<QTimer*>("scheduler")->isActive(); }
  // Expected texts come from section 1 of the loaded language, so the checks follow the entries
  // rather than fixed words.
  QString entry(int index) { return QString::fromStdString(f.context.language.entry(1, index)); }

  // Starts at 00:59, one minute before the 01:00 start the tests use, so the first check proves
  // nothing starts early.
  scheduler::ManualClock clock{scheduler::LocalTime{2026, 12, 16, 0, 59, 0}};
  scheduler::RecordingPowerControl power;
  // Stays null until the window asks the factory for a runner.
  FakeRunner* runner = nullptr;
  // Declared last, so it is destroyed first: the window and its scheduler go before the clock and
  // power fake they were given.
  WindowFixture f;
};

}  // namespace

class SchedulerWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // A full pass through the dialog: the schedule is stored, starts at 01:00 and stops at 03:30
  // with a power-off request. The file is then removed and the timer stopped.
  void aScheduledRunStartsStopsAndSwitchesOff() {
    SchedulerFixture s;
    const std::string project = s.makeProject("site.kxp");
    QVERIFY(s.open(project));
    // A new project has no schedule file, so the timer stays off.
    QVERIFY(!s.timerOn());
    // Registers a callback that runs when the TForm6 dialog appears. *shown turns true once it has
    // run.
    auto shown = whenShown("TForm6", [&](QWidget* w) {
      // The dialog offers 01:00 as the start time and 02:00 as the stop time by default.
      QCOMPARE(w->findChild<QLineEdit*>("XPEdit2")->text(), QString("01:00"));
      QCOMPARE(w->findChild<QLineEdit*>("tfXPEdit1")->text(), QString("02:00"));
      // Only digits and ":" are typed into a time field.
      QLineEdit* stop = w->findChild<QLineEdit*>("tfXPEdit1");
      // Typing "0a3:x30" drops the "a" and the "x", leaving "03:30".
      stop->clear();
      QTest::keyClicks(stop, "0a3:x30");
      QCOMPARE(stop->text(), QString("03:30"));
      // CheckBox1 sets the power-off flag, which the check on stored->powerOff reads back.
      w->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
      (void)test::saveScreenshot(w, "scheduler-dialog.png");
      // Button2 stores the schedule and arms the timer.
      w->findChild<QPushButton*>("Button2")->click();
    });
    // N32 opens the scheduler dialog.
    s.f.window->findChild<QAction*>("N32")->trigger();
    QVERIFY(*shown);
    // The schedule file's path is derived from the project path.
    const std::string file = scheduler::scheduleFilePath(project);
    auto stored = scheduler::readScheduleFile(file);
    QVERIFY(stored.ok());
    // The start date is the clock's current date in short form.
    QCOMPARE(stored->startDate, scheduler::formatShortDate(s.clock.now()));
    QCOMPARE(stored->stopTime, std::string("03:30"));
    QVERIFY(stored->powerOff);
    QVERIFY(s.timerOn());

    // 00:59 is before the start, so nothing starts; 01:00 starts exactly once.
    s.at(0, 59);
    QCOMPARE(s.runner->starts, 0);
    s.at(1, 0);
    QCOMPARE(s.runner->starts, 1);
    // Status panel 1 shows entry 63 while the scheduled run is under way.
    QCOMPARE(s.f.window->statusPanelText(1), s.entry(63));
    // 03:29 stops nothing; 03:30 stops once and sends one power request because powerOff was
    // stored. It also deletes the schedule file and disarms the timer.
    s.at(3, 29);
    QCOMPARE(s.runner->stops, 0);
    s.at(3, 30);
    QCOMPARE(s.runner->stops, 1);
    QCOMPARE(s.power.requests(), 1);
    QVERIFY(!fileExists(file));
    QVERIFY(!s.timerOn());
    // After a scheduled run has ended the window closes without a question.
    s.f.messages.clear();
    // With nothing armed, close succeeds with no message shown.
    QVERIFY(s.f.window->close());
    QVERIFY(s.f.messages.isEmpty());
  }

  // Each row pairs how the run ends with the stored power flag. Only a completion with power off
  // asks for power-off, and a user stop asks for none even with powerOff true.
  void theHooksEndAScheduledRun_data() {
    QTest::addColumn<bool>("completes");
    QTest::addColumn<bool>("powerOff");
    QTest::addColumn<int>("powerRequests");
    QTest::addColumn<int>("completionMessages");
    QTest::newRow("completes, power off") << true << true << 1 << 0;
    QTest::newRow("completes, power stays") << true << false << 0 << 0;
    QTest::newRow("user stops, never power off") << false << true << 0 << 0;
  }
  void theHooksEndAScheduledRun() {
    QFETCH(bool, completes);
    QFETCH(bool, powerOff);
    QFETCH(int, powerRequests);
    QFETCH(int, completionMessages);
    SchedulerFixture s;
    const std::string project = s.makeProject("site.kxp");
    const std::string file = scheduler::scheduleFilePath(project);
    // Writes today's schedule, 01:00 to 05:00, with the row's power flag before opening, so open()
    // has a file to load.
    QVERIFY(scheduler::writeScheduleFile(file, {scheduler::formatShortDate(s.clock.now()), "01:00", "05:00", powerOff})
                .ok());
    QVERIFY(s.open(project));  // the schedule is loaded and armed with the project
    QVERIFY(s.timerOn());
    s.at(1, 0);
    QCOMPARE(s.runner->starts, 1);
    // Either the runner reports completion, or the user stops through action N43, which reaches
    // FakeRunner::stop.
    if (completes)
      s.runner->complete();
    else
      s.f.window->findChild<QAction*>("N43")->trigger();
    QCOMPARE(s.power.requests(), powerRequests);
    QCOMPARE(s.runner->completionMessages, completionMessages);
    // Every row ends with the schedule file removed.
    QVERIFY(!fileExists(file));
  }

  // While a schedule is armed, closing asks a question; answering No keeps the window open.
  // Opening a project without a schedule disarms the timer.
  void anArmedScheduleIsConfirmedOnCloseAndDroppedWithItsProject() {
    SchedulerFixture s;
    const std::string scheduled = s.makeProject("scheduled.kxp");
    const std::string plain = s.makeProject("plain.kxp");
    const std::string date = scheduler::formatShortDate(s.clock.now());
    QVERIFY(scheduler::writeScheduleFile(scheduler::scheduleFilePath(scheduled), {date, "01:00", "02:00", false}).ok());
    QVERIFY(s.open(scheduled));
    QVERIFY(s.timerOn());

    // The fixture answers the close question with No, so close() returns false.
    s.f.questionAnswer = MessageAnswer::No;
    QVERIFY(!s.f.window->close());
    // The question is built as entry 70, the date, entry 40, the start time, then entry 71.
    QCOMPARE(s.f.messages.last(), s.entry(70) + QString::fromStdString(date) + s.entry(40) + "01:00" + s.entry(71));

    // Another project without a schedule: the first one's start time starts nothing.
    QVERIFY(s.open(plain));
    QVERIFY(!s.timerOn());
    s.at(1, 0);
    QCOMPARE(s.runner->starts, 0);
    s.f.messages.clear();
    // Nothing is armed any more, so close succeeds with no question.
    QVERIFY(s.f.window->close());
    QVERIFY(s.f.messages.isEmpty());
  }

  // Starting a crawl by hand, then opening the scheduler, shows the refusal message (entry 80)
  // instead of the dialog.
  void theDialogIsRefusedDuringACrawl() {
    SchedulerFixture s;
    QVERIFY(s.open(s.makeProject("site.kxp")));
    // Goes through the fake runner, so starts rises to 1.
    s.f.window->startCrawl(false);
    QCOMPARE(s.runner->starts, 1);
    s.f.window->findChild<QAction*>("N32")->trigger();
    QCOMPARE(s.f.messages.last(), s.entry(80));
  }
};

QTEST_MAIN(SchedulerWindowTest)
#include "scheduler_window_test.moc"
