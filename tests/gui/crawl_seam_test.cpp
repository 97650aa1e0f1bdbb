// The window's side of the crawl with a scripted runner: worker-thread reports reach the
// grids on the interface thread, the dispatcher timer drives the tick, and Start, Stop,
// abort and closing reach the runner.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <atomic>
#include <thread>

#include "gui/main_window_fixture.h"
#include "project/project_writer.h"

using namespace korvex;
using korvex::test::WindowFixture;

namespace {

// Plays a tiny crawl: start posts a worker's reports from its own thread; the tick ends
// the run once the worker is done.
class ScriptedRunner : public shell::CrawlRunner {
 public:
  // Only the interface is taken from the environment; the runner keeps it as a reference.
  explicit ScriptedRunner(crawl::CrawlEnvironment environment) : m_ui(environment.ui) {}
  // Destroying a std::thread that is still joinable calls std::terminate, so the worker is joined
  // first.
  ~ScriptedRunner() override {
    if (m_worker.joinable()) m_worker.join();
  }

  // start resets the state to a running one that allows only Stop, and turns the dispatcher timer
  // on. It then launches a worker that posts three reports to the interface thread and marks
  // itself done; the first report records whether the posts run on the application's thread.
  Status start() override {
    ++starts;
    m_state = crawl::EngineState();
    m_state.running = true;
    m_state.startAllowed = false;
    m_state.stopAllowed = true;
    m_ui.setStreamRows({"Stream 1:", "Stream 2:"});
    m_ui.setDispatcherTimer(true);
    m_worker = std::thread([this] {
      m_ui.postToInterfaceThread([this] {
        postedOnInterfaceThread = QThread::currentThread() == qApp->thread();
        m_ui.setStreamCell(0, StreamColumn::Address, "http://127.0.0.1/a.htm");
        m_ui.setStreamCell(0, StreamColumn::State, "loaded");
      });
      m_ui.postToInterfaceThread([this] { m_ui.setStreamProgress(1, 40); });
      m_ui.postToInterfaceThread([this] { m_ui.addDownloadedFile("http://127.0.0.1/a.htm", "", 123); });
      // m_workerDone is atomic because the worker writes it while tick reads it on the interface
      // thread.
      m_workerDone = true;
    });
    return Status();
  }
  Status startRetryingFailed() override {
    ++retries;
    return start();
  }
  void stop() override {
    ++stops;
    finish("stopped");
  }
  void abortStream(int row) override { abortedRow = row; }
  // The run ends only once the worker is done and at the second tick at the earliest, so at least
  // one tick passes with the run still going. holdRun keeps the run open for the tests that stop
  // or close it themselves.
  void tick() override {
    ++ticks;
    tickOnInterfaceThread = QThread::currentThread() == qApp->thread();
    if (holdRun) return;
    if (m_workerDone && ticks >= 2) finish("complete");
  }
  crawl::EngineState state() const override { return m_state; }

  bool holdRun = false;
  int starts = 0, retries = 0, stops = 0, ticks = 0, abortedRow = -1;
  bool postedOnInterfaceThread = false, tickOnInterfaceThread = false;

 private:
  // The state is reset to a default-constructed one, the dispatcher timer is stopped, and the
  // message goes both to status panel 1 and to a message box.
  void finish(const std::string& message) {
    m_state = crawl::EngineState();
    m_ui.setDispatcherTimer(false);
    m_ui.setStatusPanel(1, message);
    m_ui.showMessage(MessageKind::Information, message, MessageButtons::Ok);
  }

  UserInterface& m_ui;
  crawl::EngineState m_state;
  std::thread m_worker;
  std::atomic<bool> m_workerDone{false};
};

struct SeamFixture {
  // The factory keeps a raw pointer to the runner it makes while the window owns it. runner is
  // declared before window, so its nullptr initializer runs first and does not overwrite the
  // pointer that the factory sets.
  SeamFixture()
      : window([this](crawl::CrawlEnvironment environment) -> std::unique_ptr<shell::CrawlRunner> {
          auto made = std::make_unique<ScriptedRunner>(std::move(environment));
          runner = made.get();
          return made;
        }) {
    window.window->userInterface().setDispatcherInterval(5);
    project::SiteProjectRequest request;
    request.path = window.home.file("seam.kxp");
    request.typedAddress = "http://127.0.0.1:1/";
    request.info = {"01.01.2026", "tester", ""};
    project::ProjectSettings settings;
    // opened is true only when both creating the project and opening it succeed; port 1 in the
    // address is never contacted, because the scripted runner does no network work.
    opened = project::createSiteProject(request, window.context.protector, settings).ok() &&
             window.window->openProject(QString::fromStdString(request.path));
  }
  QToolButton* button(const char* name) { return window.window->findChild<QToolButton*>(name); }

  ScriptedRunner* runner = nullptr;
  WindowFixture window;
  bool opened = false;
};

}  // namespace

class CrawlSeamTest : public QObject {
  Q_OBJECT
 private slots:
  // Start disables itself and enables Stop; once the tick ends the run, the worker's reports must
  // have reached the stream grid GridView2 and the file grid GridView1 on the interface thread,
  // and both buttons must be back in their first state.
  void aRunFillsTheGridsFromWorkerThreads() {
    SeamFixture f;
    QVERIFY(f.opened && f.runner);
    QVERIFY(f.button("statictext1")->isEnabled());
    QVERIFY(!f.button("statictext2")->isEnabled());
    f.button("statictext1")->click();
    QCOMPARE(f.runner->starts, 1);
    QVERIFY(!f.button("statictext1")->isEnabled());
    QVERIFY(f.button("statictext2")->isEnabled());
    QVERIFY(f.window.window->crawlRunning());

    QTRY_VERIFY(!f.window.window->crawlRunning());
    QVERIFY(f.runner->postedOnInterfaceThread);
    QVERIFY(f.runner->tickOnInterfaceThread);
    QVERIFY(!f.window.window->userInterface().dispatcherTimerActive());
    auto* streams = f.window.window->findChild<QTableWidget*>("GridView2");
    auto* files = f.window.window->findChild<QTableWidget*>("GridView1");
    QVERIFY(streams->rowCount() >= 2);
    QCOMPARE(streams->item(0, 0)->text(), QString("Stream 1:"));
    QCOMPARE(streams->item(0, 1)->text(), QString("http://127.0.0.1/a.htm"));
    QCOMPARE(streams->item(0, 3)->text(), QString("loaded"));
    // The stream's progress is kept as data under Qt::UserRole in column 2, not as cell text.
    QCOMPARE(streams->item(1, 2)->data(Qt::UserRole).toInt(), 40);
    QCOMPARE(files->rowCount(), 1);
    QCOMPARE(files->item(0, 1)->text(), QString("http://127.0.0.1/a.htm"));
    QCOMPARE(files->item(0, 2)->text(), QString("123"));
    QCOMPARE(f.window.window->statusPanelText(1), QString("complete"));
    QCOMPARE(f.window.messages, QStringList({"complete"}));
    QVERIFY(f.button("statictext1")->isEnabled());
    QVERIFY(!f.button("statictext2")->isEnabled());
  }

  // holdRun keeps the run started by N51, through startRetryingFailed, open, so the abort, the
  // refused open and Stop all act on a running crawl. The one message counted is the refusal's,
  // since the held run never finishes.
  void stopAbortAndRetryReachTheRunner() {
    SeamFixture f;
    QVERIFY(f.opened && f.runner);
    f.runner->holdRun = true;
    f.window.window->findChild<QAction*>("N51")->trigger();
    QCOMPARE(f.runner->retries, 1);
    QTRY_VERIFY(f.window.window->findChild<QTableWidget*>("GridView1")->rowCount() == 1);
    f.window.window->findChild<QTableWidget*>("GridView2")->selectRow(0);
    f.window.window->findChild<QAction*>("N3")->trigger();
    QCOMPARE(f.runner->abortedRow, 0);
    // The open command is refused while the run goes on.
    QVERIFY(!f.window.window->openProject(QString::fromStdString(f.window.home.file("seam.kxp"))));
    QCOMPARE(f.window.messages.size(), 1);
    f.button("statictext2")->click();
    QCOMPARE(f.runner->stops, 1);
    QVERIFY(!f.window.window->crawlRunning());
    QVERIFY(f.button("statictext1")->isEnabled());
  }

  // Closing the window while a held run goes on must call stop exactly once and leave the
  // dispatcher timer off.
  void closingTheWindowStopsARun() {
    SeamFixture f;
    QVERIFY(f.opened && f.runner);
    f.runner->holdRun = true;
    f.window.window->show();
    f.window.window->startCrawl(false);
    QVERIFY(f.window.window->crawlRunning());
    f.window.window->close();
    QCOMPARE(f.runner->stops, 1);
    QVERIFY(!f.window.window->userInterface().dispatcherTimerActive());
  }
};

QTEST_MAIN(CrawlSeamTest)
#include "crawl_seam_test.moc"
