// The main window without a crawl: captions, panels, command states, opening projects,
// the recent list, opening stored documents, and the single-instance rule.
#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <unistd.h>

#include <filesystem>

#include "gui/main_window_fixture.h"
#include "model/local_paths.h"
#include "project/project_lock.h"
#include "project/project_writer.h"
#include "settings/recent_projects.h"
#include "shell/ui/program_start.h"
#include "support/test_paths.h"

using namespace korvex;
using korvex::test::WindowFixture;

namespace {

// QAction and QMenu are tested before the widget classes, and QAbstractButton covers both
// QToolButton and QPushButton. A QLabel or any other class falls through to "<no caption>", so the
// QCOMPARE fails with a readable value rather than crashing.
QString captionOf(QObject* object) {
  if (auto* action = qobject_cast<QAction*>(object)) return action->text();
  if (auto* menu = qobject_cast<QMenu*>(object)) return menu->title();
  if (auto* box = qobject_cast<QGroupBox*>(object)) return box->title();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  return "<no caption>";
}

// The project file is created inside the fixture's temporary folder and protected with the
// context's protector. The ProjectSettings filled in by createSiteProject are discarded. On
// failure the function returns an empty string, which is why callers check the result with
// QVERIFY(!path.empty()) before opening it.
std::string makeSiteProject(const WindowFixture& f, const std::string& name, const std::string& address) {
  project::SiteProjectRequest request;
  request.path = f.home.file(name);
  request.typedAddress = address;
  request.info = {"01.01.2026", "tester", ""};
  project::ProjectSettings settings;
  if (!project::createSiteProject(request, f.context.protector, settings)) return {};
  return request.path;
}

// Records the file addresses QDesktopServices is asked to open.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  // The addresses are kept in the order they were asked for, so a test can tell which stored
  // document was handed over.
  QList<QUrl> urls;
 public slots:
  // The slot's name must match the "open" string given to QDesktopServices::setUrlHandler, because
  // the handler is invoked by name.
  void open(const QUrl& url) { urls << url; }
};

}  // namespace

// Every test, and every row of a data-driven test, builds its own fixture. Each one therefore
// starts from a fresh folder with first-start settings and no open project.
class MainWindowTest : public QObject {
  Q_OBJECT
 private slots:
  // Each row pairs an object name with the exact English text, compared character for character.
  // The embedded "\n" in the new-project link and the leading spaces of the stream panel must come
  // through from the table unchanged.
  void captionsComeFromTheLanguageTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::newRow("start button") << "statictext1" << "Start";
    QTest::newRow("stop button") << "statictext2" << "Stop";
    QTest::newRow("exit button") << "ToolButton11" << "Exit";
    QTest::newRow("project panel") << "XPTask1" << "Project";
    QTest::newRow("new project link on two lines") << "XPHoverLabel1" << "Create a new \nproject...";
    QTest::newRow("open link") << "XPHoverLabel2" << "Open project";
    QTest::newRow("recent link") << "XPHoverLabel15" << "Recent projects...";
    QTest::newRow("tools panel") << "XPTask3" << "Tools";
    QTest::newRow("stream panel") << "XPTask4" << "      Download streams";
    QTest::newRow("control menu") << "N41" << "Control";
    QTest::newRow("start with retry") << "N51" << "Start project and retry failed documents";
    QTest::newRow("hide pane") << "N53" << "Hide the side panel";
    QTest::newRow("exit item") << "N49" << "Exit";
    QTest::newRow("open item") << "N22" << "Open project";
    QTest::newRow("abort stream") << "N3" << "Abort this stream";
  }
  void captionsComeFromTheLanguageTable() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    WindowFixture f;
    // findChild searches every descendant by objectName. QVERIFY2 prints the name if the control
    // is missing, instead of the test dereferencing a null pointer.
    QObject* control = f.window->findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(captionOf(control), caption);
  }

  // The table headers are read one column at a time, so a column without a header item would crash
  // here rather than fail. The four status labels, panels 2 to 5, are checked against widths[panel
  // - 2]; for example, panel 3 must be 60 wide. Panel 1 is checked only for its text.
  void gridsAndPanelsAreLaidOut() {
    WindowFixture f;
    auto* streams = f.window->findChild<QTableWidget*>("GridView2");
    auto* files = f.window->findChild<QTableWidget*>("GridView1");
    QVERIFY(streams && files);
    QStringList headers;
    for (int c = 0; c < streams->columnCount(); ++c) headers << streams->horizontalHeaderItem(c)->text();
    QCOMPARE(headers, QStringList({"Stream", "Address", "Progress", "State"}));
    QCOMPARE(files->horizontalHeaderItem(1)->text(), QString("Address"));
    QCOMPARE(files->horizontalHeaderItem(2)->text(), QString("Size"));
    QCOMPARE(files->horizontalHeader()->sectionSize(0), 20);
    QCOMPARE(files->horizontalHeader()->sectionSize(2), 100);
    const int widths[] = {250, 60, 100, 70};
    for (int panel = 2; panel <= 5; ++panel) {
      auto* label = f.window->findChild<QLabel*>(QString("XPStatusBar1Panel%1").arg(panel));
      QVERIFY(label);
      QCOMPARE(label->width(), widths[panel - 2]);
      QVERIFY(label->alignment() & Qt::AlignHCenter);
    }
    QCOMPARE(f.window->statusPanelText(1), QString("Ready"));
    QCOMPARE(f.window->windowTitle(), QString("Korvex ver 3.27"));
  }

  // Each name must exist: a missing action makes findChild return null and crashes the test
  // instead of failing it. Only opening a project (N22, on F4) is available before a project is
  // open.
  void commandsStartDisabledUntilAProjectIsOpen() {
    WindowFixture f;
    for (const char* name : {"N42", "N51", "N43", "N28", "N31", "N36", "ZIP1", "N44"})
      QVERIFY2(!f.window->findChild<QAction*>(name)->isEnabled(), name);
    QVERIFY(!f.window->findChild<QToolButton*>("statictext1")->isEnabled());
    QVERIFY(!f.window->findChild<QToolButton*>("statictext2")->isEnabled());
    QVERIFY(f.window->findChild<QAction*>("N22")->isEnabled());
    QCOMPARE(f.window->findChild<QAction*>("N22")->shortcut(), QKeySequence(Qt::Key_F4));
  }

  // show() is needed because isVisible() is false for any widget whose window has never been
  // shown. Without it the second visibility check would fail even though the toggle worked.
  void hidingTheTaskPaneTwiceShowsItAgain() {
    WindowFixture f;
    f.window->show();
    QAction* toggle = f.window->findChild<QAction*>("N53");
    toggle->trigger();
    QVERIFY(!f.window->findChild<QWidget*>("XPPageControl2")->isVisible());
    QCOMPARE(toggle->text(), QString("Show the side panel"));
    toggle->trigger();
    QVERIFY(f.window->findChild<QWidget*>("XPPageControl2")->isVisible());
    QCOMPARE(toggle->text(), QString("Hide the side panel"));
  }

  // The fixture starts with an empty recent list, so after the first open the project must sit in
  // slot 0.
  void openingAProjectPutsItFirstInTheRecentList() {
    WindowFixture f;
    std::string path = makeSiteProject(f, "site.kxp", "http://127.0.0.1:1/");
    QVERIFY(!path.empty());
    QVERIFY(f.window->openProject(QString::fromStdString(path)));
    QVERIFY(f.window->windowTitle().contains("Korvex"));
    QCOMPARE(f.window->project().projectPath, path);
    settings::RecentProjects recent(f.context.settings);
    QCOMPARE(recent.readSlots()[0], path);
    // Opening it again leaves the list as it is.
    QVERIFY(f.window->openProject(QString::fromStdString(path)));
    // Reopening the same project must not push a duplicate, so the second slot must not hold this
    // path too.
    QVERIFY(recent.readSlots()[1] != path);
    QVERIFY(f.messages.isEmpty());
  }

  // The competing lock is taken by this same test process, which is why the expected message names
  // the pid from getpid().
  void aProjectInUseByAnotherProcessIsNotOpened() {
    WindowFixture f;
    std::string path = makeSiteProject(f, "site.kxp", "http://127.0.0.1:1/");
    QVERIFY(!path.empty());
    auto other = project::ProjectLock::take(path, f.context.text());  // as a run of korvex-cli holds it
    QVERIFY(other.ok());
    // The refusal is reported once and leaves no project open, so projectPath stays empty.
    QVERIFY(!f.window->openProject(QString::fromStdString(path)));
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.messages[0].startsWith("The project is in use by process " + QString::number(::getpid())));
    QVERIFY(f.window->project().projectPath.empty());
    // Once the other holder releases the lock, the same file opens, and the window now holds the
    // lock itself.
    other->release();
    QVERIFY(f.window->openProject(QString::fromStdString(path)));
    // While the window holds it, no one else writes it.
    QVERIFY(!project::ProjectLock::take(path, f.context.text()).ok());
  }

  // A directory named like a project file is used as the file that cannot be read.
  void aFileThatCannotBeReadLeavesTheOpenProjectAsItWas() {
    WindowFixture f;
    std::string path = makeSiteProject(f, "site.kxp", "http://127.0.0.1:1/");
    QVERIFY(f.window->openProject(QString::fromStdString(path)));
    const std::string unreadable = f.home.file("folder.kxp");
    std::filesystem::create_directories(unreadable);
    QVERIFY(!f.window->openProject(QString::fromStdString(unreadable)));
    // The project before stays open with its own path and lock, so its state is saved
    // beside its own file; the file that failed is left to anyone.
    QVERIFY(f.window->project().projectState != project::ProjectState::Closed);
    QCOMPARE(f.window->project().projectPath, path);
    // The old project's lock is still held, so this take fails. The failed path was never locked,
    // so the take at 240 succeeds.
    QVERIFY(!project::ProjectLock::take(path, f.context.text()).ok());
    QVERIFY(project::ProjectLock::take(unreadable, f.context.text()).ok());
  }

  // putInFront places the missing path in slot 0, and openRecentProject(1) refers to that slot:
  // the recent numbers start at 1, while readSlots() indexes from 0.
  void aMissingRecentProjectIsMarkedAbsent() {
    WindowFixture f;
    std::string gone = f.home.file("gone.kxp");
    settings::RecentProjects recent(f.context.settings);
    QVERIFY(recent.putInFront(gone));
    // Opening a path that no longer exists replaces its slot with the language's absent-project
    // text and reports it once.
    f.window->openRecentProject(1);
    QCOMPARE(recent.readSlots()[0], std::string(settings::absentProjectText("english")));
    QCOMPARE(f.messages.size(), 1);
    QVERIFY(f.window->project().projectState == project::ProjectState::Closed);
    // Choosing an absent slot does nothing.
    f.window->openRecentProject(1);
    QCOMPARE(f.messages.size(), 1);
  }

  // N29 stays enabled even after the project is closed, because deleting asks for a file rather
  // than needing an open project.
  void deletingTheOpenProjectClosesIt() {
    WindowFixture f;
    std::string path = makeSiteProject(f, "gone.kxp", "http://127.0.0.1:1/");
    QVERIFY(f.window->openProject(QString::fromStdString(path)));
    QVERIFY(f.window->findChild<QAction*>("N29")->isEnabled());
    // The fixture answers every Yes/No question with No by default, so this first call must leave
    // the file in place.
    f.window->deleteProject(QString::fromStdString(path));  // answered No
    QVERIFY(std::filesystem::exists(path));
    f.questionAnswer = MessageAnswer::Yes;
    f.window->deleteProject(QString::fromStdString(path));
    QVERIFY(!std::filesystem::exists(path));
    QVERIFY(f.window->project().projectState == project::ProjectState::Closed);
    QCOMPARE(f.window->windowTitle(), QString("Korvex ver 3.27"));
    QCOMPARE(f.window->queue().count(), 0);
    QVERIFY(!f.window->findChild<QAction*>("N28")->isEnabled());
    QVERIFY(f.window->findChild<QAction*>("N29")->isEnabled());  // deleting asks for its file
    QCOMPARE(f.window->statusPanelText(1), QString("Ready"));
    // The three messages are the first question (answered No), the second question (answered Yes),
    // and the report of the deletion.
    QCOMPARE(f.messages.size(), 3);  // two questions and the report
  }

  // The language name is set before the Russian file is loaded, and applyLanguage("form_main")
  // then re-captions the existing form. Comparing against UTF-8 literals shows that the table's
  // bytes are decoded into Unicode text before reaching the controls.
  void russianCaptionsAreDecodedFromTheirCodePage() {
    WindowFixture f;
    f.context.languageName = "russian";
    QVERIFY(f.context.language.loadLanguageFile(settings::languageFilePath(f.context.paths, "russian")));
    f.window->applyLanguage("form_main");
    QCOMPARE(f.window->findChild<QToolButton*>("statictext1")->text(), QString::fromUtf8("Старт"));
    QCOMPARE(f.window->findChild<QAction*>("N3")->text(), QString::fromUtf8("Прервать закачку данного потока"));
  }

  // The list is shaped like argv, with the program name first. A path to a project opens that
  // project, while an option such as "/browser" opens none; a second fixture keeps the two cases
  // apart.
  void aKxpArgumentOpensThatProject() {
    WindowFixture f;
    std::string path = makeSiteProject(f, "args.kxp", "http://127.0.0.1:1/");
    f.window->handleCommandLine({"korvex", QString::fromStdString(path)});
    QCOMPARE(f.window->project().projectPath, path);
    WindowFixture g;
    g.window->handleCommandLine({"korvex", "/browser"});
    QVERIFY(g.window->project().projectPath.empty());
  }

  // Turning off the internal browser sends stored documents through QDesktopServices, which the
  // test intercepts for "file" addresses.
  void storedDocumentsOpenButAreNeverRun() {
    WindowFixture f;
    std::string path = makeSiteProject(f, "docs.kxp", "http://127.0.0.1:1/");
    QVERIFY(f.window->openProject(QString::fromStdString(path)));
    // The desktop's program, not the browser tab, shows them here.
    QVERIFY(f.context.settings.writeFlag(settings::kViewIntBrowser, settings::kParam, false).ok());
    const std::string page = "http://127.0.0.1:1/page.htm";
    const std::string script = "http://127.0.0.1:1/run.sh";
    // ToLocalPath maps each address to a path relative to the fixture's home folder. Its parent
    // folders are created before the files are written.
    std::string pageFile = f.home.path() + "/" + model::ToLocalPath(page, false);
    std::string scriptFile = f.home.path() + "/" + model::ToLocalPath(script, false);
    std::filesystem::create_directories(std::filesystem::path(pageFile).parent_path());
    // The temporary QFile creates an empty page file and closes it at the end of the statement.
    QFile(QString::fromStdString(pageFile)).open(QIODevice::WriteOnly);
    QFile scriptOut(QString::fromStdString(scriptFile));
    QVERIFY(scriptOut.open(QIODevice::WriteOnly));
    scriptOut.write("#!/bin/sh\n");
    scriptOut.close();
    // The script gets a shebang line and the owner's execute bit, so it is a runnable file that
    // openStoredDocument must refuse.
    scriptOut.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    OpenedUrls opened;
    QDesktopServices::setUrlHandler("file", &opened, "open");
    // The two rows become rows 0 and 1 of the downloaded-files grid, in the order they are added
    // here.
    f.window->addDownloadedFileRow(QString::fromStdString(page), QString::fromStdString(pageFile), 0);
    f.window->addDownloadedFileRow(QString::fromStdString(script), QString::fromStdString(scriptFile), 10);
    f.window->openStoredDocument(0);
    f.window->openStoredDocument(1);
    // The handler is removed before the checks, so a failing QCOMPARE cannot leave
    // QDesktopServices pointing at the local object after it is destroyed.
    QDesktopServices::unsetUrlHandler("file");
    QCOMPARE(opened.urls.size(), 1);
    QVERIFY(opened.urls[0].toLocalFile().endsWith("page.htm"));
    QCOMPARE(f.messages.size(), 1);  // the script is refused with a message
    QVERIFY(f.messages[0].endsWith("run.sh"));
  }

  // In the first half, saving the window's place is off, so the preset width of 1 must survive
  // show and close untouched.
  void theWindowPlaceIsWrittenAtExitOnlyWhenKept() {
    WindowFixture f;
    QVERIFY(f.context.settings.writeFlag(settings::kSavePositionAndSize, settings::kParam, false));
    QVERIFY(f.context.settings.writeNumber(settings::kFormWidth, settings::kParam, 1));
    f.window->show();
    f.window->close();
    QCOMPARE(f.context.settings.readNumber(settings::kFormWidth), 1);

    WindowFixture g;
    QVERIFY(g.context.settings.writeFlag(settings::kSavePositionAndSize, settings::kParam, true));
    QVERIFY(g.context.settings.writeNumber(settings::kFormWidth, settings::kParam, 910));
    QVERIFY(g.context.settings.writeNumber(settings::kFormHeight, settings::kParam, 620));
    // placeWindow applies the stored size before the window is shown. Closing afterwards writes
    // back the size the window had at that moment: 950 by 640, not the 910 by 620 that was loaded.
    g.window->placeWindow();
    QCOMPARE(g.window->size(), QSize(910, 620));
    g.window->show();
    g.window->resize(950, 640);
    g.window->close();
    QCOMPARE(g.context.settings.readNumber(settings::kFormWidth), 950);
    QCOMPARE(g.context.settings.readNumber(settings::kFormHeight), 640);
  }

  // The data folder starts empty, and each stage adds one required file: first the language file,
  // then the page types. Each stage builds a new context and SingleInstance in its own scope, and
  // both end with that scope before the next attempt.
  void startingNeedsTheLanguageFileAndThePageTypes() {
    test::TempFolder home;
    test::TempFolder data;
    settings::ProgramPaths paths = test::programPathsIn(home.path());
    paths.dataDir = data.path();
    const QString lock = QString::fromStdString(home.file("korvex.lock"));
    const std::string language = data.path() + "/Language/eng.lng";
    const std::string pageTypes = data.path() + "/Data/parser.db";
    {
      shell::ProgramContext context(paths, home.file("key"));
      std::unique_ptr<shell::SingleInstance> instance;
      shell::StartOutcome outcome = shell::prepareProgramStart(context, instance, lock);
      QVERIFY(!outcome.proceed);
      QCOMPARE(outcome.exitCode, 1);
      QCOMPARE(outcome.errorMessage, "File not found: " + QString::fromStdString(language) + ". Please reinstall the program.");
      // The settings file already exists here, so the first-start values are written before the
      // missing language file is reported.
      QVERIFY(context.settings.exists());  // first-start values come before the check
    }
    std::filesystem::create_directories(data.path() + "/Language");
    std::filesystem::copy_file(std::string(testDataDir()) + "/Language/eng.lng", language);
    {
      shell::ProgramContext context(paths, home.file("key"));
      std::unique_ptr<shell::SingleInstance> instance;
      shell::StartOutcome outcome = shell::prepareProgramStart(context, instance, lock);
      QVERIFY(!outcome.proceed);
      QVERIFY(outcome.errorMessage.contains(QString::fromStdString(pageTypes)));
    }
    // A page-type file with two lines is enough for the start to proceed. On success the download
    // and export folders exist, and the language table has been loaded.
    data.write("Data/parser.db", "htm\r\nhtml\r\n");
    {
      shell::ProgramContext context(paths, home.file("key"));
      std::unique_ptr<shell::SingleInstance> instance;
      shell::StartOutcome outcome = shell::prepareProgramStart(context, instance, lock);
      QVERIFY(outcome.proceed);
      QVERIFY(std::filesystem::is_directory(paths.downloadDir));
      QVERIFY(std::filesystem::is_directory(paths.exportDir));
      QCOMPARE(QString::fromStdString(context.language.entry(1, 35)), QString("Ready"));
    }
  }

  // This test runs the real program twice. KORVEX_HOME points its settings at a temporary folder,
  // and XDG_RUNTIME_DIR points at a private folder with owner-only permissions where the instance
  // lock is written. The offscreen platform lets it run without a display.
  void aSecondCopyEndsWhenTwoCopiesAreRefused() {
    test::TempFolder home;
    QVERIFY(QDir().mkpath(QString::fromStdString(home.file("run"))));
    QFile::setPermissions(QString::fromStdString(home.file("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KORVEX_HOME", QString::fromStdString(home.path()));
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.file("run")));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    const QString program = QString(testBinDir()) + "/korvex";

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    QVERIFY(first.waitForStarted());
    // The first copy writes the settings ("nostart two copy" on) and takes the lock of
    // its settings folder.
    QDir run(QString::fromStdString(home.file("run")));
    // QTRY_VERIFY_WITH_TIMEOUT polls for up to 60000 ms until a korvex-*.lock file appears,
    // including hidden files. Only then is the second copy started, so it always finds the lock.
    QTRY_VERIFY_WITH_TIMEOUT(!run.entryList({"korvex-*.lock"}, QDir::Files | QDir::Hidden).isEmpty(), 60000);

    QProcess second;
    second.setProcessEnvironment(environment);
    second.start(program, {});
    // The second copy must end by itself with exit code 0 while the first keeps running. The first
    // is then killed, because nothing else would end it.
    QVERIFY(second.waitForFinished(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished();
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
