// The window's archive commands on a small mirror: the ZIP archive (and its question
// before replacing one), the project export, the found-links list and the re-encoding
// of a page through TForm16, each run off the interface thread.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/file_io.h"
#include "gui/dialog_driver.h"
#include "gui/main_window_fixture.h"
#include "project/crawl_state.h"
#include "project/project_writer.h"
#include "shell/ui/background_work.h"
#include "support/zip_reader.h"

using namespace korvex;
using korvex::test::whenShown;
using korvex::test::WindowFixture;

namespace {

// Builds a project file for example.test, writes files for two hosts beside it, opens the project
// in the window, queues the three addresses as on disk and saves the crawl state. Each step's
// success is kept in a flag, which every test checks before relying on the mirror.
struct MirrorFixture {
  MirrorFixture() {
    project::SiteProjectRequest request;
    request.path = f.home.file("site.kxp");
    request.typedAddress = "http://example.test/";
    request.info = {"01.02.2026", "tester", "first"};
    project::ProjectSettings ignored;
    created = project::createSiteProject(request, f.context.protector, ignored).ok();
    projectPath = request.path;
    f.home.write("example.test/index.htm", "<a href=\"docs/a.htm\">a</a>\r\n");
    f.home.write("example.test/docs/a.htm", "\xcf\xf0\xe8\xe2\xe5\xf2\r\n");  // "Привет" in CP1251
    // A second host lets tests tell the whole-mirror ZIP apart from the start site's export.
    f.home.write("other.test/b.css", "body{}\r\n");
    opened = created && f.window->openProject(QString::fromStdString(projectPath));
    model::UrlQueue& queue = f.window->queue();
    for (const char* address :
         {"http://example.test/index.htm", "http://example.test/docs/a.htm", "http://other.test/b.css"})
      queue.appendRaw(address, '#');
    queue.setOnDisk({"http://example.test/index.htm", "http://example.test/docs/a.htm", "http://other.test/b.css"});
    saved = project::WriteCrawlState(f.window->project().crawlStatePath(), queue, false).ok();
    // Opening a folder is recorded instead of performed, so tests can check which folders would be
    // opened.
    f.window->setFolderOpener([this](const QString& folder) { openedFolders << folder; });
  }
  // Blocks until the background work has finished, so its results on disk can be checked.
  void finishWork() { f.window->backgroundWork().waitForIdle(); }
  // Returns the text of an entry in section 1 of the current language, used to match messages.
  QString entry(int index) { return QString::fromStdString(f.context.language.entry(1, index)); }

  WindowFixture f;
  std::string projectPath;
  bool created = false;
  bool opened = false;
  bool saved = false;
  QStringList openedFolders;
};

}  // namespace

class ArchiveCommandsTest : public QObject {
  Q_OBJECT
 private slots:
  void theZipHoldsEveryHostFolderAndAsksBeforeReplacing() {
    MirrorFixture m;
    QVERIFY(m.opened && m.saved);
    // Without "open folder with zip" the message names the project folder.
    QVERIFY(m.f.context.settings.writeText(settings::kOpenFolderWithZip, settings::kParam, "0").ok());
    m.f.window->findChild<QAction*>("ZIP1")->trigger();
    QVERIFY(m.f.window->backgroundWork().busy());  // the packing runs on its own thread
    // The packing stops between files when asked: its button shows while it runs.
    QVERIFY(!m.f.window->findChild<QToolButton*>("cancelWorkButton")->isHidden());
    m.finishWork();
    auto archive = test::readArchive(m.f.home.file("site.zip"));
    QVERIFY(archive.opened);
    QVERIFY(archive.files.count("example.test/index.htm"));
    QVERIFY(archive.files.count("example.test/docs/a.htm"));
    QVERIFY(archive.files.count("other.test/b.css"));
    QVERIFY(!m.f.messages.isEmpty());
    // With the setting off, success is reported as entry 170 followed by the project folder, and
    // no folder is opened.
    QCOMPARE(m.f.messages.last(), m.entry(170) + " " + QString::fromStdString(m.f.window->project().projectFolder));
    QVERIFY(m.openedFolders.isEmpty());

    // A second archive is made only after a Yes; No keeps the first one as it is.
    const auto before = readWholeFile(m.f.home.file("site.zip"));
    m.f.home.write("example.test/new.htm", "new\r\n");
    // The new address makes a second archive differ from the first, so an unchanged file shows
    // that the No was obeyed.
    m.f.window->queue().addOnDisk("http://example.test/new.htm");
    m.f.questionAnswer = MessageAnswer::No;
    m.f.window->findChild<QAction*>("ZIP1")->trigger();
    m.finishWork();
    // The question begins with entry 171, the text zipReplaceQuestion places before the folder.
    QVERIFY(!m.f.messages.isEmpty() && m.f.messages.last().startsWith(m.entry(171)));
    QCOMPARE(readWholeFile(m.f.home.file("site.zip")).value(), before.value());
  }

  void cancellingABigZipLeavesNoArchiveAndSaysSo() {
    MirrorFixture m;
    QVERIFY(m.opened && m.saved);
    std::vector<std::string> onDisk;
    // 3000 more files make the packing long enough to be stopped.
    for (int i = 0; i < 3000; ++i) {
      const std::string name = "example.test/many/p" + std::to_string(i) + ".htm";
      m.f.home.write(name, "<p>" + std::to_string(i) + "</p>\r\n");
      onDisk.push_back("http://" + name);
    }
    for (const auto& address : onDisk) m.f.window->queue().addOnDisk(address);
    // The work waits at its first progress report until Cancel has been pressed, so the
    // stop always lands while it packs, however fast the machine is.
    shell::BackgroundWork& work = m.f.window->backgroundWork();
    // The hook runs on the worker at each progress report and sleeps in 5 ms steps until Cancel is
    // requested, for at most 12000 steps or 60 seconds; the 60000 ms wait below matches that
    // limit.
    work.setWorkerProgressHook([&work](int) {
      for (int i = 0; i < 12000 && !work.cancelRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    m.f.messages.clear();
    m.f.window->findChild<QAction*>("ZIP1")->trigger();
    QVERIFY(work.busy());
    auto* cancel = m.f.window->findChild<QToolButton*>("cancelWorkButton");
    QVERIFY(cancel && !cancel->isHidden());
    // While the work runs, the button shows entry 254.
    QCOMPARE(cancel->text(), m.entry(254));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!work.busy(), 60000);

    QVERIFY(cancel->isHidden());
    QVERIFY(!fileExists(m.f.home.file("site.zip")));
    // Nothing half-written beside the project file either.
    for (const auto& entry : std::filesystem::directory_iterator(m.f.window->project().projectFolder))
      QVERIFY2(entry.path().filename().string().rfind("site.zip", 0) != 0, entry.path().c_str());
    // Cancellation is shown in status panel 1, not in a message box.
    QVERIFY(m.f.window->statusPanelText(1).contains("cancelled"));
    QVERIFY(m.f.messages.isEmpty());  // no success message, no error box
  }

  void withOpenFolderWithZipTheFolderIsOpened() {
    MirrorFixture m;
    QVERIFY(m.opened && m.saved);
    // With the setting on, the project folder is opened in place of the success message.
    QVERIFY(m.f.context.settings.writeText(settings::kOpenFolderWithZip, settings::kParam, "1").ok());
    m.f.messages.clear();
    m.f.window->findChild<QAction*>("ZIP1")->trigger();
    m.finishWork();
    QCOMPARE(m.openedFolders, QStringList{QString::fromStdString(m.f.window->project().projectFolder)});
    QVERIFY(m.f.messages.isEmpty());
  }

  void theExportCopiesAndPacksTheStartSite() {
    MirrorFixture m;
    QVERIFY(m.opened && m.saved);
    // The export asks a question before it starts, and Yes lets it run.
    m.f.questionAnswer = MessageAnswer::Yes;
    m.f.window->findChild<QAction*>("N30")->trigger();
    m.finishWork();
    QVERIFY(fileExists(m.f.home.file("Export/example.test/docs/a.htm")));
    auto archive = test::readArchive(m.f.home.file("Export/example.test.zip"));
    QVERIFY(archive.opened);
    QVERIFY(archive.files.count("example.test/index.htm"));
    // Unlike the ZIP command, the export takes only the start site's host, so other.test stays
    // out.
    QVERIFY(!archive.files.count("other.test/b.css"));
  }

  void aCancelledExportLeavesNoCopyAndNoArchive() {
    MirrorFixture m;
    QVERIFY(m.opened && m.saved);
    // Held at its first progress report (while pages are rebased) until Cancel is pressed.
    shell::BackgroundWork& work = m.f.window->backgroundWork();
    work.setWorkerProgressHook([&work](int) {
      for (int i = 0; i < 12000 && !work.cancelRequested(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    m.f.questionAnswer = MessageAnswer::Yes;
    m.f.window->findChild<QAction*>("N30")->trigger();
    QVERIFY(work.busy());
    m.f.messages.clear();  // the question asked before the work
    auto* cancel = m.f.window->findChild<QToolButton*>("cancelWorkButton");
    QVERIFY(cancel && !cancel->isHidden());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!work.busy(), 60000);

    QVERIFY(!fileExists(m.f.home.file("Export/example.test/index.htm")));
    QVERIFY(!std::filesystem::exists(m.f.home.file("Export/example.test")));
    QVERIFY(!fileExists(m.f.home.file("Export/example.test.zip")));
    QVERIFY(m.f.window->statusPanelText(1).contains("cancelled"));
    QVERIFY(m.f.messages.isEmpty());
  }

  void theFoundLinksListHoldsEveryQueuedAddress() {
    MirrorFixture m;
    QVERIFY(m.opened && m.saved);
    // The list goes next to the project file as site.txt, and a message starting with entry 143
    // reports it.
    m.f.window->exportFoundLinks(QString::fromStdString(m.projectPath));
    m.finishWork();
    auto list = readWholeFile(m.f.home.file("site.txt"));
    QVERIFY(list.ok());
    QVERIFY(list->find("http://example.test/docs/a.htm") != std::string::npos);
    QVERIFY(list->find("http://other.test/b.css") != std::string::npos);
    QVERIFY(!m.f.messages.isEmpty() && m.f.messages.last().startsWith(m.entry(143)));
  }

  void aPageIsReencodedThroughTheDialog() {
    MirrorFixture m;
    QVERIFY(m.opened && m.saved);
    // whenShown runs the lambda when the TForm16 dialog appears; the value it returns is
    // dereferenced after reencodePages to check that it did.
    auto shown = whenShown("TForm16", [&](QWidget* w) {
      auto* source = w->findChild<QComboBox*>("ComboBox1");
      auto* target = w->findChild<QComboBox*>("ComboBox2");
      auto* ok = w->findChild<QPushButton*>("Button1");
      QVERIFY(!ok->isEnabled());  // nothing chosen yet
      source->setCurrentIndex(source->findText("Cyrillic (Windows-1251)"));
      target->setCurrentIndex(target->findText("Cyrillic (KOI8-R)"));
      QVERIFY(source->currentIndex() >= 0 && target->currentIndex() >= 0);
      (void)test::saveScreenshot(w, "recode-dialog.png");
      ok->click();
    });
    // The dialog is handled during this call, as the check right after it relies on.
    m.f.window->reencodePages(QString::fromStdString(m.projectPath));
    QVERIFY(*shown);
    // The conversion stops between pages when asked: its button shows while it runs.
    auto* cancel = m.f.window->findChild<QToolButton*>("cancelWorkButton");
    QVERIFY(cancel && !cancel->isHidden());
    m.finishWork();
    QVERIFY(cancel->isHidden());
    // "Привет" in KOI8-R; the style sheet is no page and stays as it was.
    QCOMPARE(m.f.home.read("example.test/docs/a.htm"), std::string("\xf0\xd2\xc9\xd7\xc5\xd4\r\n"));
    QCOMPARE(m.f.home.read("other.test/b.css"), std::string("body{}\r\n"));
  }

  void theCompletionMessageOffersTheFolderAndTheCopy() {
    MirrorFixture m;
    QVERIFY(m.opened);
    m.f.home.write("example.test/_start.htm", "<a href=\"index.htm\">start</a>\r\n");
    // An empty responder lets the real message box appear instead of the fixture's recorded
    // answers.
    m.f.window->userInterface().setMessageResponder({});  // the real box, driven below
    const std::string folder = m.f.window->project().projectFolder;
    // The box must offer browseCopyButton, and clicking openFolderButton must pass the project
    // folder to the folder opener.
    auto shown = whenShown("messageBox", [&](QWidget* w) {
      QVERIFY(w->findChild<QPushButton*>("browseCopyButton"));
      w->findChild<QPushButton*>("openFolderButton")->click();
    });
    (void)m.f.window->userInterface().showMessage(
        MessageKind::Information, m.f.context.language.entry(1, 68) + folder + m.f.context.language.entry(1, 69),
        MessageButtons::Ok);
    QVERIFY(*shown);
    QCOMPARE(m.openedFolders, QStringList{QString::fromStdString(folder)});
  }
};

QTEST_MAIN(ArchiveCommandsTest)
#include "archive_commands_test.moc"
