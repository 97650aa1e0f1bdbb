// The browser tab: its controls and captions, the history of clicked links, a stored copy
// shown with the web switched off, printing, the bookmarks, and the ways the main window
// opens stored documents in it (or in the desktop's program, never as a program).
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#ifdef KORVEX_WEBENGINE
#include <QWebEngineView>
#endif

#include <filesystem>

#include "gui/main_window_fixture.h"
#include "model/local_paths.h"
#include "project/crawl_state.h"
#include "project/project_writer.h"
#include "shell/browser/browser_history.h"
#include "shell/browser/browser_tab.h"
#include "shell/browser/page_view.h"
#include "shell/browser/stored_document.h"
#include "support/test_http_server.h"
#include "support/test_paths.h"

using namespace korvex;
using korvex::test::WindowFixture;

namespace {

// Used as the millisecond limit for every qWaitFor and QSignalSpy::wait below.
constexpr int kBound = 60'000;  // a generous bound: the engine's first start is slow on a busy machine

// Captions are compared with language entries from section 1, so the tests hold whatever the
// loaded language file says.
QString entryOf(const WindowFixture& f, int entry) {
  return QString::fromStdString(f.context.language.entry(1, entry));
}

// A small stored copy: two pages linking to each other inside the project's folder.
struct StoredSite {
  // The hrefs are relative, so each link resolves to the sibling file in the same folder. first
  // and second are the full paths that write returns, and root is the folder they share.
  explicit StoredSite(const test::TempFolder& home) : root(home.path() + "/site") {
    first = home.write("site/index.htm",
                       "<html><head><title>Stored first</title></head><body>"
                       "<a id='next' href='second.htm'>second</a></body></html>");
    second = home.write("site/second.htm",
                        "<html><head><title>Stored second</title></head><body>"
                        "<a id='back' href='index.htm'>first</a></body></html>");
  }
  std::string root;
  std::string first;
  std::string second;
};

#ifdef KORVEX_WEBENGINE
// runJavaScript answers asynchronously through the callback. qWaitFor spins the event loop until
// the callback has set done, or gives up after kBound and returns "<no answer>". The result is the
// value turned into a string, which is why the scripts wrap numbers and booleans in String().
QString runScript(QWebEngineView* view, const QString& script) {
  QString result;
  bool done = false;
  view->page()->runJavaScript(script, [&](const QVariant& value) {
    result = value.toString();
    done = true;
  });
  if (!QTest::qWaitFor([&] { return done; }, kBound)) return "<no answer>";
  return result;
}
#endif

// The spy exists before openPage, so a pageLoaded sent during openPage itself is still seen. Only
// if none came yet does it wait, for up to kBound. Returns false on timeout.
bool loadAndWait(shell::BrowserTab& tab, const QUrl& address) {
  QSignalSpy loaded(&tab, &shell::BrowserTab::pageLoaded);
  tab.openPage(address);
  return !loaded.isEmpty() || loaded.wait(kBound);
}

// Records the file addresses QDesktopServices is asked to open.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  // Every address in the order the handler received it.
  QList<QUrl> urls;
 public slots:
  // QDesktopServices::setUrlHandler calls this by the slot name "open", so it has to stay a slot
  // with that name and a QUrl parameter.
  void open(const QUrl& url) { urls << url; }
};

// Creates site.kxp in the fixture's home folder for the typed address. Returns its path, or an
// empty string if createSiteProject fails.
std::string makeSiteProject(const WindowFixture& f, const std::string& address) {
  project::SiteProjectRequest request;
  request.path = f.home.file("site.kxp");
  request.typedAddress = address;
  request.info = {"01.01.2026", "tester", ""};
  project::ProjectSettings settings;
  if (!project::createSiteProject(request, f.context.protector, settings)) return {};
  return request.path;
}

// Places the document where ToLocalPath puts the address, under the home folder. A path ending in
// '/' (an address naming a folder) gets the file name autoname.htm. The parent folders are created
// first, because QFile does not create them. Returns the written file's path.
std::string storeDocument(const WindowFixture& f, const std::string& address, const std::string& content) {
  std::string file = f.home.path() + "/" + model::ToLocalPath(address, false);
  if (file.back() == '/') file += "autoname.htm";
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  QFile out(QString::fromStdString(file));
  out.open(QIODevice::WriteOnly);
  out.write(content.c_str());
  return file;
}

}  // namespace

class BrowserTabTest : public QObject {
  Q_OBJECT
 private slots:
  // Each step is a word, optionally followed by a space and an address. The project folder is
  // /p/site. position -1 means an empty history, and lastShown is what the last back or forward
  // returned, or an empty string if none ran.
  void theHistoryRecordsOnlyClickedLinksInsideTheProject_data() {
    QTest::addColumn<QStringList>("steps");  // "click ADDRESS", "open ADDRESS", "back", "forward"
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("lastShown");
    const QString a = "file:///p/site/a.htm", b = "file:///p/site/b.htm", c = "file:///p/site/c.htm";
    QTest::newRow("empty back and forward") << QStringList{"back", "forward"} << QStringList{} << -1 << QString();
    QTest::newRow("opened pages are not recorded") << QStringList{"open " + a} << QStringList{} << -1 << QString();
    QTest::newRow("a click outside the folder is not") << QStringList{"click file:///other/x.htm", "click http://web.org/"}
                                                       << QStringList{} << -1 << QString();
    // /p/sitemap.htm starts with "/p/site" but is not inside that folder, so the inside test must
    // respect folder boundaries.
    QTest::newRow("a folder sharing the prefix is outside")
        << QStringList{"click file:///p/sitemap.htm"} << QStringList{} << -1 << QString();
    QTest::newRow("clicks are recorded") << QStringList{"click " + a, "click " + b} << QStringList{a, b} << 1 << QString();
    QTest::newRow("back at the first entry stays")
        << QStringList{"click " + a, "click " + b, "back", "back", "back"} << QStringList{a, b} << 0 << a;
    QTest::newRow("forward at the last entry stays")
        << QStringList{"click " + a, "click " + b, "back", "forward", "forward"} << QStringList{a, b} << 1 << b;
    // Trace: a and b give position 1, back shows a at position 0, and clicking c replaces b,
    // leaving {a, c} at position 1 with a as the last shown.
    QTest::newRow("a click after going back drops what lay ahead")
        << QStringList{"click " + a, "click " + b, "back", "click " + c} << QStringList{a, c} << 1 << a;
  }

  // section(' ', 1) takes the address after the first space. A click calls recordNavigation with
  // true and an open calls it with false; only clicks inside /p/site are expected to be recorded.
  void theHistoryRecordsOnlyClickedLinksInsideTheProject() {
    QFETCH(QStringList, steps);
    QFETCH(QStringList, entries);
    QFETCH(int, position);
    QFETCH(QString, lastShown);
    shell::BrowserHistory history;
    QString shown;
    for (const QString& step : steps) {
      QString address = step.section(' ', 1);
      if (step.startsWith("click")) history.recordNavigation(address, "/p/site", true);
      if (step.startsWith("open")) history.recordNavigation(address, "/p/site", false);
      if (step == "back") shown = history.back();
      if (step == "forward") shown = history.forward();
    }
    QCOMPARE(history.entries(), entries);
    QCOMPARE(history.position(), position);
    QCOMPARE(shown, lastShown);
  }

  // Each tool button's tooltip and each menu item's text must equal its language entry, found by
  // object name.
  void everyControlIsThereWithItsLanguageText() {
    WindowFixture f;
    shell::BrowserTab& tab = f.window->browser();
    QCOMPARE(tab.objectName(), QString("XPTabSheet2"));
    const std::pair<const char*, int> hints[] = {{"ToolButton2", 226}, {"ToolButton3", 227}, {"ToolButton4", 228},
                                                 {"ToolButton5", 229}, {"ToolButton7", 230}, {"ToolButton6", 231},
                                                 {"ToolButton8", 232}, {"ToolButton1", 233}};
    for (auto [name, entry] : hints) QCOMPARE(tab.findChild<QToolButton*>(name)->toolTip(), entryOf(f, entry));
    const std::pair<const char*, int> items[] = {{"MenuItem5", 193}, {"N8", 194},  {"N9", 195},  {"N10", 196},
                                                 {"N11", 197},       {"MenuItem3", 198}, {"N17", 199}, {"N18", 200},
                                                 {"N19", 201},       {"N20", 202},  {"N21", 203}};
    for (auto [name, entry] : items) QCOMPARE(tab.findChild<QAction*>(name)->text(), entryOf(f, entry));
    QCOMPARE(tab.findChild<QLabel*>("AddressBand")->text(), entryOf(f, 192));
    QVERIFY(tab.findChild<QComboBox*>("URLs_")->isEditable());
    QVERIFY(tab.findChild<QAction*>("MenuItem3")->isChecked());  // pictures start on
    QVERIFY(tab.findChild<QAction*>("N19")->isChecked());        // medium text
    // The options' properties item opens the program settings; the shell enables it.
    QVERIFY(!tab.findChild<QAction*>("N9")->isEnabled());
  }

  // Each text-size menu item and the zoom factor it should give the page view.
  void textSizeAndPicturesReachThePage_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("zoom");
    QTest::newRow("largest") << "N17" << 1.5;
    QTest::newRow("large") << "N18" << 1.25;
    QTest::newRow("medium") << "N19" << 1.0;
    QTest::newRow("small") << "N20" << 0.85;
    QTest::newRow("smallest") << "N21" << 0.7;
  }

  // After one size item is triggered, exactly one of the five may be checked, so they behave as an
  // exclusive group. Triggering MenuItem3 twice turns pictures off and back on.
  void textSizeAndPicturesReachThePage() {
    QFETCH(QString, item);
    QFETCH(double, zoom);
    WindowFixture f;
    shell::BrowserTab& tab = f.window->browser();
    tab.findChild<QAction*>(item)->trigger();
    QCOMPARE(tab.view().zoomFactor(), zoom);
    int checked = 0;
    for (const char* name : {"N17", "N18", "N19", "N20", "N21"}) checked += tab.findChild<QAction*>(name)->isChecked();
    QCOMPARE(checked, 1);
    QVERIFY(tab.findChild<QAction*>(item)->isChecked());
    tab.findChild<QAction*>("MenuItem3")->trigger();
    QVERIFY(!tab.view().imagesShown());
    tab.findChild<QAction*>("MenuItem3")->trigger();
    QVERIFY(tab.view().imagesShown());
  }

#ifdef KORVEX_WEBENGINE
  // The page opened by the program is not recorded. Two clicked links are recorded in order, and
  // back and forward then move only the position.
  void aStoredPageLoadsAndClickedLinksMakeTheHistory() {
    WindowFixture f;
    StoredSite site(f.home);
    f.window->resize(900, 600);
    f.window->show();
    auto* pages = f.window->findChild<QTabWidget*>("XPPageControl1");
    shell::BrowserTab& tab = f.window->browser();
    pages->setCurrentWidget(&tab);
    // The project's folder for the history rule is that of the open project.
    f.window->project().projectFolder = site.root;
    // Loading sets no history entry here; it only starts the tab on the first stored page.
    QVERIFY(loadAndWait(tab, QUrl::fromLocalFile(QString::fromStdString(site.first))));
    auto* view = tab.findChild<QWebEngineView*>();
    QVERIFY(view);
    QCOMPARE(runScript(view, "document.title"), QString("Stored first"));
    QCOMPARE(runScript(view, "document.getElementById('next').href"),
             QUrl::fromLocalFile(QString::fromStdString(site.second)).toString());
    QVERIFY(tab.history().entries().isEmpty());  // the program opened it

    // The spy is set up before the click so the load it causes is not missed.
    QSignalSpy loaded(&tab, &shell::BrowserTab::pageLoaded);
    runScript(view, "document.getElementById('next').click(); 'clicked'");
    QVERIFY(QTest::qWaitFor([&] { return view->title() == "Stored second"; }, kBound));
    QCOMPARE(tab.history().entries(), QStringList{QUrl::fromLocalFile(QString::fromStdString(site.second)).toString()});
    QCOMPARE(tab.findChild<QComboBox*>("URLs_")->currentText(), QString::fromStdString(site.second));
    // The second page must finish loading before its link is clicked. Otherwise the next click
    // could land on a page still in flight.
    QVERIFY(!loaded.isEmpty() || loaded.wait(kBound));
    runScript(view, "document.getElementById('back').click(); 'clicked'");
    QVERIFY(QTest::qWaitFor([&] { return view->title() == "Stored first"; }, kBound));
    // Both clicks are recorded: the second page and then the first, with the position on the last.
    QCOMPARE(tab.history().entries().size(), 2);
    QCOMPARE(tab.history().position(), 1);

    // Back shows entry 0 (the second page), back again stays there; forward returns.
    tab.findChild<QToolButton*>("ToolButton2")->click();
    QVERIFY(QTest::qWaitFor([&] { return view->title() == "Stored second"; }, kBound));
    tab.findChild<QToolButton*>("ToolButton2")->click();
    // The second back is at entry 0 and loads nothing, so there is no title to wait for; only the
    // position is checked.
    QCOMPARE(tab.history().position(), 0);
    tab.findChild<QToolButton*>("ToolButton3")->click();
    QVERIFY(QTest::qWaitFor([&] { return view->title() == "Stored first"; }, kBound));
    QCOMPARE(tab.history().entries().size(), 2);  // going back and forward records nothing

    // Runs only when KORVEX_SCREENSHOTS names a folder, and saves the window as browser-tab.png in
    // it.
    if (const char* folder = std::getenv("KORVEX_SCREENSHOTS")) {
      // The example site's copy, offline.
      tab.setOffline(true);
      QVERIFY(loadAndWait(tab, QUrl::fromLocalFile(QString(testDataDir()) + "/example-site/index.html")));
      // Waits until the first picture has loaded so the picture is in the screenshot.
      QVERIFY(QTest::qWaitFor([&] { return runScript(view, "String(document.images[0].complete)") == "true"; }, kBound));
      QVERIFY(f.window->grab().save(QString(folder) + "/browser-tab.png"));
    }
  }
#endif


#ifdef KORVEX_WEBENGINE
  // The page asks the test server for a stylesheet and a picture and also shows a picture of its
  // own copy. With offline on, both server requests must be blocked and counted, and the server
  // must see nothing.
  void offlineBlocksAndCountsEveryRequestToTheWeb() {
    test::TestHttpServer server;
    server.addRoute({.path = "/pic.png", .headers = {{"Content-Type", "image/png"}}, .body = "png"});
    server.addRoute({.path = "/style.css", .headers = {{"Content-Type", "text/css"}}, .body = "body{}"});
    WindowFixture f;
    std::string page = f.home.write(
        "site/web.htm", "<html><head><title>With web parts</title><link rel='stylesheet' href='" +
                            server.url("/style.css") + "'></head><body><img src='" + server.url("/pic.png") +
                            "'><img src='local.png'></body></html>");
    QVERIFY(QFile::copy(QString(testDataDir()) + "/icons/16x16/korvex.png", QString::fromStdString(f.home.file("site/local.png"))));
    shell::BrowserTab& tab = f.window->browser();
    tab.findChild<QAction*>("N10")->trigger();
    QVERIFY(tab.view().offline());
    QVERIFY(loadAndWait(tab, QUrl::fromLocalFile(QString::fromStdString(page))));
    QVERIFY(QTest::qWaitFor([&] { return tab.view().blockedRequests() == 2; }, kBound));
    // Entry 270 takes the number of blocked requests as its argument.
    QCOMPARE(tab.statusText(), entryOf(f, 270).arg(2));
    QVERIFY(server.requests().empty());
    // The copy's own picture shows.
    QCOMPARE(runScript(tab.findChild<QWebEngineView*>(), "String(document.images[1].naturalWidth)"), QString("16"));

    // A page on the web itself does not load either, and counts as one more refusal.
    QVERIFY(loadAndWait(tab, QUrl(QString::fromStdString(server.url("/pic.png")))));
    // The count starts again with each page: it is 1 here, not 3.
    QCOMPARE(tab.view().blockedRequests(), 1);
    QVERIFY(server.requests().empty());

    // With offline off the page reaches the server again.
    tab.findChild<QAction*>("N10")->trigger();
    QVERIFY(!tab.view().offline());
    QVERIFY(loadAndWait(tab, QUrl::fromLocalFile(QString::fromStdString(page))));
    QVERIFY(QTest::qWaitFor([&] { return !server.requestsFor("/pic.png").empty(); }, kBound));
    // With offline off nothing is blocked, and the count reads 0 for the new load.
    QCOMPARE(tab.view().blockedRequests(), 0);
  }
#endif


#ifdef KORVEX_WEBENGINE
  // A stored page's script tries to read a file of the user's outside the copy (fetch,
  // XMLHttpRequest, a link in the copy leading out) next to a file of the copy; the copy's
  // picture must still show.
  void aPageReadsOnlyTheFilesOfItsCopy_data() {
    // The page path is relative to the fixture's home folder.
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("partsFolder");  // where the page's picture and note lie
    QTest::addColumn<QString>("partsAddress");  // the same folder as the page names it
    QTest::newRow("page in the project, parts in another folder of it") << "site/pages/index.htm" << "site/img/" << "../img/";
    QTest::newRow("page outside the project, parts beside it") << "other/index.htm" << "other/" << "";
  }
  // The title reports the results in the order secret, note, link, synchronous read. Only the note
  // in the copy may be read, while the picture still shows in both rows.
  void aPageReadsOnlyTheFilesOfItsCopy() {
    QFETCH(QString, page);
    QFETCH(QString, partsFolder);
    QFETCH(QString, partsAddress);
    WindowFixture f;
    // Writing a file makes the site folder exist before it becomes the project's folder.
    f.home.write("site/keep", "");
    f.window->project().projectFolder = f.home.file("site");
    QString secret = QUrl::fromLocalFile(QString::fromStdString(f.home.write("secret.txt", "the-user's-secret"))).toString();
    f.home.write((partsFolder + "note.txt").toStdString(), "inside");
    // A symbolic link inside the parts folder that leads to the secret, so a read that followed
    // links would reach outside the copy.
    QVERIFY(QFile::link(QUrl(secret).toLocalFile(), QString::fromStdString(f.home.file((partsFolder + "link.txt").toStdString()))));
    QVERIFY(QFile::copy(QString(testDataDir()) + "/icons/16x16/korvex.png", QString::fromStdString(f.home.file((partsFolder + "pic.png").toStdString()))));
    std::string stored = f.home.write(
        page.toStdString(),
        ("<html><head><title>reading</title></head><body><img src='" + partsAddress + "pic.png'><script>"
         "function read(u) { return fetch(u).then(r => r.text()).catch(() => 'refused'); }"
         "Promise.all([read('" + secret + "'), read('" + partsAddress + "note.txt'), read('" + partsAddress + "link.txt')]).then(v => {"
         "  var x = new XMLHttpRequest(), sync;"
         "  try { x.open('GET', '" + secret + "', false); x.send(); sync = x.responseText; } catch (e) { sync = 'refused'; }"
         "  document.title = 'done:' + v.join('|') + '|' + sync; });"
         "</script></body></html>").toStdString());
    shell::BrowserTab& tab = f.window->browser();
    // Offline is on, so any request the page makes to the web counts as blocked. The final check
    // shows that refused local reads add nothing to that count.
    tab.setOffline(true);
    QVERIFY(loadAndWait(tab, QUrl::fromLocalFile(QString::fromStdString(stored))));
    auto* view = tab.findChild<QWebEngineView*>();
    QVERIFY(QTest::qWaitFor([&] { return view->title().startsWith("done:"); }, kBound));
    QCOMPARE(view->title(), QString("done:refused|inside|refused|refused"));
    QCOMPARE(runScript(view, "String(document.images[0].naturalWidth)"), QString("16"));
    // Refused reads of local files are no requests to the web.
    QCOMPARE(tab.view().blockedRequests(), 0);
  }
#endif

#ifdef KORVEX_WEBENGINE
  // The printer chooser is swapped for a lambda that sends the print into a PDF file and accepts.
  // Entry 277 in the status text marks the end of printing, and the file must begin with the PDF
  // signature.
  void printingWritesThePage() {
    WindowFixture f;
    StoredSite site(f.home);
    shell::BrowserTab& tab = f.window->browser();
    const QString pdf = QString::fromStdString(f.home.file("printed.pdf"));
    tab.setPrinterChooser([&](QPrinter& printer) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(pdf);
      return true;
    });
    QVERIFY(loadAndWait(tab, QUrl::fromLocalFile(QString::fromStdString(site.first))));
    tab.findChild<QToolButton*>("ToolButton7")->click();
    QVERIFY(QTest::qWaitFor([&] { return tab.statusText().contains(entryOf(f, 277)); }, kBound));
    QFile printed(pdf);
    QVERIFY(printed.open(QIODevice::ReadOnly));
    QVERIFY(printed.read(5) == "%PDF-");

    // A declined print dialog prints nothing.
    QFile::remove(pdf);
    // A chooser that returns false stands for a declined print dialog, and then no file may be
    // written.
    tab.setPrinterChooser([](QPrinter&) { return false; });
    tab.findChild<QToolButton*>("ToolButton7")->click();
    QVERIFY(!QFileInfo::exists(pdf));
  }
#endif


  // setBookmarksHome points the bookmark reader at a fake home folder. aboutToShow is emitted by
  // hand to make the menu fill itself as it would on opening. The menu nests browser, then folder,
  // then bookmark.
  void aChosenBookmarkGoesIntoTheAddressBoxWithoutLoading() {
    WindowFixture f;
    f.home.write("home/.config/chromium/Default/Bookmarks",
                 "{\"roots\": {\"bookmark_bar\": {\"type\": \"folder\", \"name\": \"Bar\", \"children\": ["
                 "{\"type\": \"url\", \"name\": \"Site\", \"url\": \"http://site.org/\"}]}}}");
    shell::BrowserTab& tab = f.window->browser();
    tab.setBookmarksHome(QString::fromStdString(f.home.file("home")));
    QMenu* bookmarks = tab.bookmarksMenu();
    emit bookmarks->aboutToShow();
    QMenu* chromium = bookmarks->actions().at(0)->menu();
    QVERIFY(chromium);
    QMenu* bar = chromium->actions().at(0)->menu();
    QVERIFY(bar);
    QCOMPARE(bar->actions().at(0)->text(), QString("Site"));
    bar->actions().at(0)->trigger();
    QCOMPARE(tab.findChild<QComboBox*>("URLs_")->currentText(), QString("http://site.org/"));
    // The address only goes into the box; the view has not been asked to load anything.
    QVERIFY(tab.view().url().isEmpty());
  }

#ifdef KORVEX_WEBENGINE
  // The N8 item asks the file chooser for a path and loads it. The address box then shows that
  // path.
  void openFileLoadsTheChosenFile() {
    WindowFixture f;
    StoredSite site(f.home);
    shell::BrowserTab& tab = f.window->browser();
    tab.setFileChooser([&] { return QString::fromStdString(site.second); });
    QSignalSpy loaded(&tab, &shell::BrowserTab::pageLoaded);
    tab.findChild<QAction*>("N8")->trigger();
    QVERIFY(!loaded.isEmpty() || loaded.wait(kBound));
    QCOMPARE(tab.view().title(), QString("Stored second"));
    QCOMPARE(tab.findChild<QComboBox*>("URLs_")->currentText(), QString::fromStdString(site.second));
  }
#endif


  // check is the StoredDocumentCheck value expected for a file of that name and content. An empty
  // name means nothing is written, so the file is missing.
  void storedDocumentsAreCheckedBeforeTheyOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("executeBit");
    QTest::addColumn<int>("check");
    using C = shell::StoredDocumentCheck;
    QTest::newRow("page") << "page.htm" << QByteArray("<html></html>") << false << int(C::Showable);
    QTest::newRow("picture") << "pic.gif" << QByteArray("GIF89a") << false << int(C::Showable);
    QTest::newRow("page with the execute bit") << "x.htm" << QByteArray("<html></html>") << true << int(C::Executable);
    QTest::newRow("shell script by name") << "run.sh" << QByteArray("echo hi\n") << false << int(C::Executable);
    // An ELF header under a harmless name must still count as a program, so the content is checked
    // as well as the name.
    QTest::newRow("program by content") << "tool.dat" << QByteArray("\x7f" "ELF\x02\x01\x01", 7) << false
                                        << int(C::Executable);
    QTest::newRow("windows program") << "setup.exe" << QByteArray("MZ\x90", 3) << false << int(C::Executable);
    QTest::newRow("desktop entry") << "app.desktop" << QByteArray("[Desktop Entry]\nExec=rm -rf ~\n") << false
                                   << int(C::Executable);
    QTest::newRow("missing") << "" << QByteArray() << false << int(C::Missing);
  }

  // The missing row checks absent.htm, which is never written. executeBit gives the owner read,
  // write and execute rights.
  void storedDocumentsAreCheckedBeforeTheyOpen() {
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, executeBit);
    QFETCH(int, check);
    test::TempFolder folder;
    QString project = QString::fromStdString(folder.path() + "/project");
    QString path = project + "/" + (name.isEmpty() ? "absent.htm" : name);
    if (!name.isEmpty()) {
      folder.write("project/" + name.toStdString(), content.toStdString());
      if (executeBit) QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QCOMPARE(int(shell::checkStoredDocument(project, path).check), check);
  }

  // Three ways out of the project are refused: the outside path itself, a path that climbs out
  // with "..", and a link inside the project that points outside. So the path must be resolved
  // before it is checked.
  void filesOutsideTheProjectAreRefusedEvenThroughLinks() {
    test::TempFolder folder;
    folder.write("project/keep", "");
    std::string outside = folder.write("elsewhere/secret.htm", "<html></html>");
    QString project = QString::fromStdString(folder.path() + "/project");
    QFile::link(QString::fromStdString(outside), project + "/link.htm");
    using C = shell::StoredDocumentCheck;
    QCOMPARE(shell::checkStoredDocument(project, QString::fromStdString(outside)).check, C::OutsideProject);
    QCOMPARE(shell::checkStoredDocument(project, project + "/../elsewhere/secret.htm").check, C::OutsideProject);
    QCOMPARE(shell::checkStoredDocument(project, project + "/link.htm").check, C::OutsideProject);
  }

#ifdef KORVEX_WEBENGINE
  // With kViewIntBrowser on, a double-clicked page loads in the tab and nothing goes to the
  // desktop. A program is refused with a message and no tab switch. With the setting off, the page
  // goes to the desktop's program.
  void aDoubleClickedDocumentOpensInTheTabOrTheDesktopsProgram() {
    WindowFixture f;
    std::string projectPath = makeSiteProject(f, "http://127.0.0.1:1/");
    QVERIFY(f.context.settings.writeFlag(settings::kViewIntBrowser, settings::kParam, true).ok());
    QVERIFY(f.window->openProject(QString::fromStdString(projectPath)));
    const std::string page = "http://127.0.0.1:1/doc.htm";
    const std::string program = "http://127.0.0.1:1/setup.exe";
    std::string pageFile = storeDocument(f, page, "<html><head><title>Doc</title></head></html>");
    storeDocument(f, program, "MZ");
    f.window->addDownloadedFileRow(QString::fromStdString(page), QString::fromStdString(pageFile), 40);
    f.window->addDownloadedFileRow(QString::fromStdString(program), QString(), 2);
    f.window->resize(900, 600);
    f.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.window.get()));
    auto* files = f.window->findChild<QTableWidget*>("GridView1");
    auto* pages = f.window->findChild<QTabWidget*>("XPPageControl1");
    // Row is the table row, and column 1 is the cell that is clicked.
    auto doubleClick = [&](int row) {
      files->setCurrentCell(row, 1);
      QRect cell = files->visualItemRect(files->item(row, 1));
      // A double-click is a press and release followed by the double-click's own press.
      QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, cell.center());
      QTest::mouseDClick(files->viewport(), Qt::LeftButton, {}, cell.center());
    };

    OpenedUrls opened;
    // File addresses go to OpenedUrls instead of a real program, so the test can count them and
    // nothing starts.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    QSignalSpy loaded(&f.window->browser(), &shell::BrowserTab::pageLoaded);
    doubleClick(0);
    QCOMPARE(pages->currentWidget(), &f.window->browser());
    QVERIFY(!loaded.isEmpty() || loaded.wait(kBound));
    // The tab loads the resolved path, so the expected address uses the file's canonical path.
    QCOMPARE(f.window->browser().view().url(), QUrl::fromLocalFile(QFileInfo(QString::fromStdString(pageFile)).canonicalFilePath()));
    QVERIFY(opened.urls.isEmpty());

    // Moving to the first tab makes it visible if a later double-click switches tabs.
    pages->setCurrentIndex(0);
    doubleClick(1);  // a program: refused with a message, shown nowhere
    QCOMPARE(f.messages.size(), 1);
    // The message must begin with language entry 273.
    QVERIFY(f.messages[0].startsWith(entryOf(f, 273)));
    QCOMPARE(pages->currentIndex(), 0);

    QVERIFY(f.context.settings.writeFlag(settings::kViewIntBrowser, settings::kParam, false).ok());
    doubleClick(0);
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls.size(), 1);
    QVERIFY(opened.urls[0].toLocalFile().endsWith("doc.htm"));
    QCOMPARE(pages->currentIndex(), 0);
  }
#endif


#ifdef KORVEX_WEBENGINE
  // Opening a project switches to the browser tab and loads the start page. This happens only when
  // the crawl state lists the start address as downloaded and its file exists.
  void openingAProjectShowsItsStartPage() {
    WindowFixture f;
    std::string projectPath = makeSiteProject(f, "http://127.0.0.1:1/start/");
    std::string startFile = storeDocument(f, "http://127.0.0.1:1/start/", "<html><head><title>Start</title></head></html>");
    QVERIFY(f.context.settings.writeFlag(settings::kViewIntBrowser, settings::kParam, true).ok());
    // The start page is shown when the crawl state lists a downloaded file that exists.
    model::UrlQueue downloaded;
    QVERIFY(downloaded.addOnDisk("http://127.0.0.1:1/start/"));
    // The crawl state is written to site.dat beside site.kxp before the project opens.
    QVERIFY(project::WriteCrawlState(f.home.file("site.dat"), downloaded, false).ok());
    auto* pages = f.window->findChild<QTabWidget*>("XPPageControl1");
    QSignalSpy loaded(&f.window->browser(), &shell::BrowserTab::pageLoaded);
    QVERIFY(f.window->openProject(QString::fromStdString(projectPath)));
    QCOMPARE(pages->currentWidget(), &f.window->browser());
    QVERIFY(!loaded.isEmpty() || loaded.wait(kBound));
    QCOMPARE(f.window->browser().view().url().toLocalFile(), QFileInfo(QString::fromStdString(startFile)).canonicalFilePath());
  }
#endif


#ifdef KORVEX_WEBENGINE
  // Without a project, Home only sets status entry 276. Once a project is open, Home loads its
  // start page in the tab even though kViewIntBrowser is off.
  void homeGoesToTheOpenProjectsStartPage() {
    WindowFixture f;
    shell::BrowserTab& tab = f.window->browser();
    tab.findChild<QToolButton*>("ToolButton6")->click();
    QCOMPARE(tab.statusText(), entryOf(f, 276));
    std::string projectPath = makeSiteProject(f, "http://127.0.0.1:1/home/");
    std::string startFile = storeDocument(f, "http://127.0.0.1:1/home/", "<html><head><title>Home</title></head></html>");
    QVERIFY(f.context.settings.writeFlag(settings::kViewIntBrowser, settings::kParam, false).ok());
    OpenedUrls opened;
    // Catches any file address that opening the project hands to the desktop, so no real program
    // starts.
    QDesktopServices::setUrlHandler("file", &opened, "open");
    QVERIFY(f.window->openProject(QString::fromStdString(projectPath)));
    QDesktopServices::unsetUrlHandler("file");
    QSignalSpy loaded(&tab, &shell::BrowserTab::pageLoaded);
    tab.findChild<QToolButton*>("ToolButton6")->click();
    QVERIFY(!loaded.isEmpty() || loaded.wait(kBound));
    QCOMPARE(tab.view().title(), QString("Home"));
  }
#endif


#ifndef KORVEX_WEBENGINE
  // Without an engine, rendersPages is false, status entry 272 is shown and the page buttons are
  // disabled. A file chosen through N8 goes to the desktop's program instead.
  void withoutAnEngineTheTabSaysSoAndPagesOpenInTheDesktopsBrowser() {
    WindowFixture f;
    StoredSite site(f.home);
    shell::BrowserTab& tab = f.window->browser();
    QVERIFY(!tab.rendersPages());
    QCOMPARE(tab.statusText(), entryOf(f, 272));
    for (const char* name : {"ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton7", "ToolButton8"})
      QVERIFY(!tab.findChild<QToolButton*>(name)->isEnabled());
    OpenedUrls opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    tab.setFileChooser([&] { return QString::fromStdString(site.second); });
    tab.findChild<QAction*>("N8")->trigger();
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(site.second))});
  }

  // Both openStoredDocument and openPage hand the stored file to the desktop, so two addresses are
  // recorded. loadAndWait still needs pageLoaded to be emitted, and the tab control stays on its
  // first page.
  void withoutAnEngineStoredDocumentsOpenInTheDesktopsProgram() {
    WindowFixture f;
    std::string projectPath = makeSiteProject(f, "http://127.0.0.1:1/");
    QVERIFY(f.context.settings.writeFlag(settings::kViewIntBrowser, settings::kParam, true).ok());
    QVERIFY(f.window->openProject(QString::fromStdString(projectPath)));
    const std::string page = "http://127.0.0.1:1/doc.htm";
    std::string pageFile = storeDocument(f, page, "<html></html>");
    f.window->addDownloadedFileRow(QString::fromStdString(page), QString::fromStdString(pageFile), 13);
    OpenedUrls opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    f.window->openStoredDocument(0);
    QVERIFY(loadAndWait(f.window->browser(), QUrl::fromLocalFile(QString::fromStdString(pageFile))));
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls.size(), 2);
    QVERIFY(opened.urls[0].toLocalFile().endsWith("doc.htm"));
    QCOMPARE(f.window->findChild<QTabWidget*>("XPPageControl1")->currentIndex(), 0);
  }
#endif
};

// QTEST_MAIN supplies main(). The .moc include is needed because OpenedUrls and BrowserTabTest are
// Q_OBJECT classes declared in this .cpp file.
QTEST_MAIN(BrowserTabTest)
#include "browser_tab_test.moc"
