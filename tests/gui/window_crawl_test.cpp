// Crawls started from the main window against the local test server, with the real
// engine, worker threads and the window's event loop: a whole run, Stop during a run,
// and aborting one stream. Setting KORVEX_SCREENSHOT to a .png path also saves a picture
// of the window while a run is in progress.
#include <QAction>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>

#include "common/file_io.h"
#include "gui/main_window_fixture.h"
#include "project/project_writer.h"
#include "shell/ui/engine_crawl_runner.h"
#include "support/test_http_server.h"

using namespace korvex;
using korvex::test::Stall;
using korvex::test::TestRoute;
using korvex::test::WindowFixture;

namespace {

// Used as the timeout for every wait, so a hung run fails the test instead of blocking it.
constexpr int kRunBoundMs = 120000;  // a bound for a failing test, not a speed measure

// Wires the window to the real engine runner and serves the crawled addresses from the local test
// server.
struct CrawlFixture {
  CrawlFixture() : f(shell::makeEngineRunnerFactory()) {
    // Ticks come faster than once a second so that the runs end soon.
    f.window->userInterface().setDispatcherInterval(50);
  }
  // Runs before any member is destroyed, so stalled responses are released while the window and
  // its workers still exist. No request is then left held when the window and the server are torn
  // down.
  ~CrawlFixture() { server.releaseStalls(); }

  // The project sits in a subfolder, which the builders below create before writing.
  std::string projectPath() const { return f.home.file("projects/p.kxp"); }
  // Builds a known-links project from the given server paths. The project is opened only when
  // creation succeeds, and the result is false if either step fails.
  bool newListProject(const std::vector<std::string>& paths) {
    std::filesystem::create_directories(parentFolder(projectPath()));
    project::KnownLinksProjectRequest request;
    request.path = projectPath();
    for (const auto& p : paths) request.addresses.push_back(server.url(p));
    project::ProjectSettings ignored;
    return project::createKnownLinksProject(request, f.context.protector, ignored).ok() &&
           f.window->openProject(QString::fromStdString(projectPath()));
  }
  // Builds a site project starting at the given server path, with the same create-then-open rule.
  bool newSiteProject(const std::string& path) {
    std::filesystem::create_directories(parentFolder(projectPath()));
    project::SiteProjectRequest request;
    request.path = projectPath();
    request.typedAddress = server.url(path);
    project::ProjectSettings ignored;
    return project::createSiteProject(request, f.context.protector, ignored).ok() &&
           f.window->openProject(QString::fromStdString(projectPath()));
  }
  QTableWidget* grid(const char* name) { return f.window->findChild<QTableWidget*>(name); }
  QToolButton* button(const char* name) { return f.window->findChild<QToolButton*>(name); }
  QString entry(int index) const { return QString::fromStdString(f.context.language.entry(1, index)); }
  // Panel 2 as the window shows it.
  QString counters(int downloaded, int queued) const {
    return entry(134) + " " + QString::number(downloaded) + " " + entry(136) + "  " + entry(135) + " " +
           QString::number(queued) + " " + entry(136);
  }
  // Reads column 1 of GridView1 and sorts the result, so the order in which workers finish does
  // not matter.
  QStringList listedAddresses() {
    QStringList addresses;
    for (int row = 0; row < grid("GridView1")->rowCount(); ++row) addresses << grid("GridView1")->item(row, 1)->text();
    addresses.sort();
    return addresses;
  }
  // Looks up the address in the window's queue; an address never queued yields kNoMark.
  model::UrlStatus markOf(const std::string& path) {
    auto index = f.window->queue().find(server.url(path));
    return index ? f.window->queue().mark(*index) : model::kNoMark;
  }
  // True once any GET for the path has reached the server; other methods do not count.
  bool getArrived(const std::string& path) {
    for (const auto& request : server.requestsFor(path))
      if (request.method == "GET") return true;
    return false;
  }
  // Yields an empty string when the crawl state file cannot be read, so a later find() on it
  // fails.
  std::string stateFile() {
    auto content = readWholeFile(f.window->project().crawlStatePath());
    return content ? *content : std::string();
  }

  // Declared before the window fixture, so the server outlives the window.
  test::TestHttpServer server;
  WindowFixture f;
};

}  // namespace

class WindowCrawlTest : public QObject {
  Q_OBJECT
 private slots:
  // The root links page.htm and embeds pic.gif, so a site run must find and fetch all three
  // addresses.
  void aSiteRunFillsBothGridsAndEnds() {
    CrawlFixture c;
    c.server.addRoute({.path = "/", .body = "<html><a href=\"page.htm\">p</a><img src=\"pic.gif\"></html>"});
    c.server.addRoute({.path = "/page.htm", .body = "<html>end</html>"});
    c.server.addRoute({.path = "/pic.gif", .body = "GIF89a"});
    QVERIFY(c.newSiteProject("/"));
    QVERIFY(c.button("statictext1")->isEnabled());
    c.button("statictext1")->click();
    // Waits for the run to end on its own, with no Stop.
    QTRY_VERIFY_WITH_TIMEOUT(!c.f.window->crawlRunning(), kRunBoundMs);

    QStringList expected = {QString::fromStdString(c.server.url("/")), QString::fromStdString(c.server.url("/page.htm")),
                            QString::fromStdString(c.server.url("/pic.gif"))};
    expected.sort();
    QCOMPARE(c.listedAddresses(), expected);
    QTableWidget* streams = c.grid("GridView2");
    // GridView2 has one row per stream: the project's thread count, capped at kMaxStreams.
    QCOMPARE(streams->rowCount(), std::min(c.f.window->project().threads, shell::kMaxStreams));
    QCOMPARE(streams->item(0, 0)->text(), c.entry(84) + " 1:");
    QCOMPARE(streams->item(0, 3)->text(), c.entry(86));
    QVERIFY(!c.f.window->statusPanelText(3).isEmpty());
    QCOMPARE(c.markOf("/page.htm"), model::kDone);
    // Ending the run writes a crawl state file holding a "Razm=" entry.
    QVERIFY(c.stateFile().find("Razm=") != std::string::npos);
    // The completion message is entry 68, the project folder, then entry 69.
    QVERIFY(c.f.messages.contains(c.entry(68) + QString::fromStdString(c.f.window->project().projectFolder) + c.entry(69)));
    QVERIFY(c.button("statictext1")->isEnabled());
    QVERIFY(!c.button("statictext2")->isEnabled());
    // The dispatcher timer is stopped once the run is over.
    QVERIFY(!c.f.window->userInterface().dispatcherTimerActive());
  }

  // Stops a run while one file is stalled. It checks that the file is not marked done and that the
  // counters and state are kept.
  void stopEndsARunAndSavesItsState() {
    CrawlFixture c;
    c.server.addRoute({.path = "/a.txt", .body = "alpha"});
    c.server.addRoute({.path = "/b.htm", .body = "<html>b</html>"});
    c.server.addRoute({.path = "/c.css", .body = "body {}"});
    // slow.zip sends 1000 of its 4000 bytes and then stalls, so the run cannot finish until it is
    // stopped.
    c.server.addRoute({.path = "/slow.zip", .body = std::string(4000, 'z'), .stall = Stall::AfterFirstBytes,
                       .stallAfterBytes = 1000});
    QVERIFY(c.newListProject({"/a.txt", "/b.htm", "/c.css", "/slow.zip"}));
    c.f.window->resize(900, 600);
    c.f.window->show();
    c.button("statictext1")->click();
    QVERIFY(c.f.window->crawlRunning());
    // Waits until the slow file has been requested and the other three are listed in GridView1.
    QTRY_VERIFY_WITH_TIMEOUT(c.getArrived("/slow.zip") && c.grid("GridView1")->rowCount() == 3, kRunBoundMs);
    // Optional picture of the window mid-run, taken only when the environment variable names a
    // path.
    if (const char* picture = std::getenv("KORVEX_SCREENSHOT")) {
      QTest::qWait(200);  // lets the grids repaint
      QVERIFY(c.f.window->grab().save(picture));
    }
    // The file under way still counts as queued, during the run and after Stop alike.
    const QString counters = c.counters(3, 1);
    // Three downloaded and one queued; the stalled file still counts as queued.
    QTRY_COMPARE_WITH_TIMEOUT(c.f.window->statusPanelText(2), counters, kRunBoundMs);
    // Stop acts at once: the run has ended when click() returns, and the counters do not change.
    c.button("statictext2")->click();
    QVERIFY(!c.f.window->crawlRunning());
    QCOMPARE(c.f.window->statusPanelText(2), counters);
    QVERIFY(c.button("statictext1")->isEnabled());
    QVERIFY(!c.button("statictext2")->isEnabled());
    QCOMPARE(c.markOf("/a.txt"), model::kDone);
    QVERIFY(c.markOf("/slow.zip") != model::kDone);
    // "Razm=4" matches the four addresses of this list, as "Razm=2" does for the two-address list
    // in closingTheWindowStopsTheRunAndSavesItsState.
    QVERIFY(c.stateFile().find("Razm=4") != std::string::npos);
  }

  // With fast dispatch and ticks pushed a day apart, the run must still end, and the buttons and
  // counters must refresh, on worker completions alone.
  void aCompletionOutsideTheTickRefreshesTheWindow() {
    CrawlFixture c;
    // The setting is written before the project opens and the run starts.
    QVERIFY(c.f.context.settings.writeText(settings::kFastDispatch, settings::kParam, "1"));
    c.server.addRoute({.path = "/", .body = "<html><a href=\"a.htm\">a</a><a href=\"b.htm\">b</a></html>"});
    c.server.addRoute({.path = "/a.htm", .body = "<html>a</html>"});
    c.server.addRoute({.path = "/b.htm", .body = "<html>b</html>"});
    QVERIFY(c.newSiteProject("/"));
    c.button("statictext1")->click();
    // Fast dispatch hands both pages out at once; from then on no tick comes, and what
    // finishes the run are the collections that the finished workers post.
    QTRY_VERIFY_WITH_TIMEOUT(c.getArrived("/a.htm") || c.getArrived("/b.htm"), kRunBoundMs);
    // Makes the next tick a day away, so any later state change cannot come from a tick.
    c.f.window->userInterface().setDispatcherInterval(24 * 3600 * 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!c.f.window->crawlRunning(), kRunBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(c.button("statictext1")->isEnabled(), kRunBoundMs);
    QVERIFY(!c.button("statictext2")->isEnabled());
    // Action N43, the stop action in the scheduler test, is disabled once the run is over.
    QVERIFY(!c.f.window->findChild<QAction*>("N43")->isEnabled());
    QCOMPARE(c.f.window->statusPanelText(2), c.counters(3, 0));
  }

  // When the completion message appears, Start must already be enabled again and Stop disabled.
  void startIsBackWhileTheCompletionMessageIsShown() {
    CrawlFixture c;
    c.server.addRoute({.path = "/a.txt", .body = "alpha"});
    QVERIFY(c.newListProject({"/a.txt"}));
    QString completion;
    bool startEnabled = false, stopEnabled = true;
    // Answers every message with Ok, and records the button states only for the message that
    // begins with entry 68.
    c.f.window->userInterface().setMessageResponder([&](MessageKind, const QString& text, MessageButtons) {
      if (!text.startsWith(c.entry(68))) return MessageAnswer::Ok;
      completion = text;
      startEnabled = c.button("statictext1")->isEnabled();
      stopEnabled = c.button("statictext2")->isEnabled();
      return MessageAnswer::Ok;
    });
    c.button("statictext1")->click();
    // Waits until the completion message has been seen.
    QTRY_VERIFY_WITH_TIMEOUT(!completion.isEmpty(), kRunBoundMs);
    QVERIFY(startEnabled);
    QVERIFY(!stopEnabled);
  }

  // Closing the window mid-run stops the crawl and writes the crawl state file again.
  void closingTheWindowStopsTheRunAndSavesItsState() {
    CrawlFixture c;
    c.server.addRoute({.path = "/a.txt", .body = "alpha"});
    c.server.addRoute({.path = "/slow.txt", .body = "slow", .stall = Stall::AfterFirstBytes, .stallAfterBytes = 1});
    QVERIFY(c.newListProject({"/a.txt", "/slow.txt"}));
    c.f.window->show();
    c.button("statictext1")->click();
    // Waits until a.txt is done and slow.txt is held after its first byte.
    QTRY_VERIFY_WITH_TIMEOUT(c.getArrived("/slow.txt") && c.markOf("/a.txt") == model::kDone, kRunBoundMs);
    std::error_code ignored;
    // Removes any earlier state file, so the check after close() proves that close() wrote it.
    std::filesystem::remove(c.f.window->project().crawlStatePath(), ignored);
    c.f.window->close();
    QVERIFY(!c.f.window->crawlRunning());
    QVERIFY(c.stateFile().find("Razm=2") != std::string::npos);
  }

  // Aborting the stream that holds the stalled file marks that file stopped, while the other file
  // still completes and the run ends.
  void abortingAStreamLetsTheRunGoOn() {
    CrawlFixture c;
    c.server.addRoute({.path = "/a.txt", .body = "alpha"});
    c.server.addRoute({.path = "/slow.txt", .body = "slow", .stall = Stall::AfterFirstBytes, .stallAfterBytes = 1});
    // slow.txt comes first, so a stream takes it before a.txt.
    QVERIFY(c.newListProject({"/slow.txt", "/a.txt"}));
    c.button("statictext1")->click();
    QTRY_VERIFY_WITH_TIMEOUT(c.getArrived("/slow.txt"), kRunBoundMs);
    QTableWidget* streams = c.grid("GridView2");
    int row = -1;
    for (int r = 0; r < streams->rowCount(); ++r)
      if (streams->item(r, 1)->text().endsWith("/slow.txt")) row = r;
    QVERIFY(row >= 0);
    streams->selectRow(row);
    // N3 aborts the selected stream.
    c.f.window->findChild<QAction*>("N3")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!c.f.window->crawlRunning(), kRunBoundMs);
    QCOMPARE(c.markOf("/slow.txt"), model::kStopped);
    QCOMPARE(c.markOf("/a.txt"), model::kDone);
    // Status panel 1 shows entry 35, and GridView1 lists only a.txt: the aborted address is not
    // listed.
    QCOMPARE(c.f.window->statusPanelText(1), c.entry(35));
    QCOMPARE(c.listedAddresses(), QStringList({QString::fromStdString(c.server.url("/a.txt"))}));
  }
};

QTEST_MAIN(WindowCrawlTest)
#include "window_crawl_test.moc"
