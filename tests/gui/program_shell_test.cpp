// The shell around the main window: hiding in the tray and coming back, the tray's hint
// and menu, help, about, the start window and the commands it wires.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "model/url_queue.h"
#include "gui/program_shell_fixture.h"
#include "shell/ui/about_window.h"
#include "shell/ui/start_window.h"
#include "shell/ui/tray_icon.h"
#include "support/test_paths.h"

using namespace korvex;
using korvex::test::languageEntry;
using korvex::test::ShellFixture;

// Qt Test runs each private slot as its own case. Every case builds its own ShellFixture, so tray
// state and the recorded `informed` messages begin anew for each.
class ProgramShellTest : public QObject {
  Q_OBJECT
 private slots:
  void f12HidesInTheTrayAndTheIconRestores() {
    // The true argument is what the no-tray case below turns to false; with it, F12 can put the
    // window in the tray.
    ShellFixture f(true);
    auto* window = f.window.window.get();
    window->show();
    window->activateWindow();
    // F12 is sent only once the window is active, so the key goes to the main window and not to
    // nothing.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F12);
    QVERIFY(f.shell->tray().active());
    QVERIFY(!window->isVisible());
    // Triggering the tray menu's "c1" item is the way back: the tray goes inactive and the window
    // is shown again.
    f.shell->tray().menu()->findChild<QAction*>("c1")->trigger();
    QVERIFY(!f.shell->tray().active());
    QVERIFY(window->isVisible());
  }

  void withoutATrayTheUserIsToldOnce() {
    ShellFixture f(false);
    auto* window = f.window.window.get();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F12);
    // F12 is pressed twice, but the comparison below expects exactly one message, so the notice is
    // not repeated on the second press.
    QTest::keyClick(window, Qt::Key_F12);
    QVERIFY(window->isVisible());
    QVERIFY(!f.shell->tray().active());
    // f.informed collects what the shell told the user. Comparing with a one-item list checks both
    // the count and the text.
    QCOMPARE(f.informed, QStringList{languageEntry("english", 1, 238)});
  }

  void minimiseHidesInTheTrayOnlyWhenTheSettingIsOn() {
    // Both values of the setting run in one case. Each gets a fresh fixture, because the flag is
    // written into that fixture's settings.
    for (bool setting : {true, false}) {
      ShellFixture f(true);
      QVERIFY(f.window.context.settings.writeFlag(settings::kMinimizeInTray, settings::kParam, setting).ok());
      auto* window = f.window.window.get();
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      window->showMinimized();
      if (setting) {
        // QTRY keeps processing events and retries until the tray is active or 20000 ms pass, so
        // hiding need not happen inside showMinimized itself.
        QTRY_VERIFY_WITH_TIMEOUT(f.shell->tray().active(), 20000);
        QVERIFY(!window->isVisible());
      } else {
        // One round of event processing lets any pending minimise handling run before the tray is
        // checked to have stayed inactive.
        QCoreApplication::processEvents();
        QVERIFY(!f.shell->tray().active());
      }
    }
  }

  void theEndOfACrawlBringsTheWindowBack() {
    ShellFixture f(true);
    auto* window = f.window.window.get();
    window->show();
    // Asserting the return value makes sure the window really is in the tray before the signal
    // below is emitted.
    QVERIFY(f.shell->minimizeToTray());
    // crawlEnded is emitted by hand, without any crawl, to drive only the shell's restore path.
    emit window->crawlEnded();
    QVERIFY(!f.shell->tray().active());
    QVERIFY(window->isVisible());
  }

  void theHintShowsBytesAndFiles() {
    ShellFixture f(true);
    model::CrawlCounters counters;
    counters.bytesTotal = 123456;
    counters.filesDone = 42;
    f.window.window->queue().setCounters(counters);
    // The hint is two lines, each a language entry followed by its number: entry 88 then "123456",
    // a newline, entry 89 then "42".
    QCOMPARE(f.shell->tray().hintText(),
             languageEntry("english", 1, 88) + "123456\n" + languageEntry("english", 1, 89) + "42");
  }

  void theTrayMenuHasItsItemsInOrder() {
    ShellFixture f(true);
    QStringList names;
    // Separators are recorded as "-", so the comparison also checks where the menu is divided.
    for (QAction* action : f.shell->tray().menu()->actions()) names << (action->isSeparator() ? "-" : action->objectName());
    QCOMPARE(names, (QStringList{"TrayAbout", "N23", "N24", "-", "c1", "-", "N27"}));
    // The first item, "TrayAbout", is checked to open the about window.
    f.shell->tray().menu()->findChild<QAction*>("TrayAbout")->trigger();
    QVERIFY(f.shell->aboutWindow().isVisible());
  }

  // Each row pairs a language with its guide file name, and Qt runs the test below once per row.
  void helpOpensTheGuideOfTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("guide");
    QTest::newRow("english") << "english" << "guide_en.html";
    QTest::newRow("german") << "german" << "guide_de.html";
    QTest::newRow("russian") << "russian" << "guide_ru.html";
  }
  void helpOpensTheGuideOfTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, guide);
    ShellFixture f;
    QVERIFY(f.shell->switchLanguage(language.toStdString()).ok());
    auto* window = f.window.window.get();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F1);
    // Both F1 and ToolButton18 open help, so two URLs are expected. Each must be the local file
    // testDataDir()/help/ followed by the row's guide name.
    f.window.window->findChild<QToolButton*>("ToolButton18")->click();
    QCOMPARE(f.opened.size(), 2);
    for (const QUrl& url : f.opened) {
      QVERIFY(url.isLocalFile());
      QCOMPARE(url.toLocalFile(), QString(testDataDir()) + "/help/" + guide);
    }
  }

  void aMissingGuideIsSaid() {
    ShellFixture f;
    // dataDir is pointed at the fixture's home directory. The guide is looked up there, where the
    // test expects it not to be found.
    f.window.context.paths.dataDir = f.window.home.path();
    f.shell->showHelp();
    QVERIFY(f.opened.isEmpty());
    QCOMPARE(f.informed.size(), 1);
    // Only the start of the message is compared; what follows entry 239 is not fixed by this test.
    QVERIFY(f.informed.at(0).startsWith(languageEntry("english", 1, 239)));
  }

  void itemsForMailAndTheWebSiteAreLeftOut() {
    ShellFixture f;
    for (const char* name : {"N5", "N6", "N38", "N54", "N39"})
      QVERIFY2(!f.window.window->findChild<QAction*>(name)->isVisible(), name);
    for (const char* name : {"N46", "N37", "N50", "N7"})
      QVERIFY2(f.window.window->findChild<QAction*>(name)->isEnabled(), name);
  }

  void aboutListsWhatTheProgramCanDo() {
    ShellFixture f;
    f.window.window->findChild<QAction*>("N50")->trigger();
    auto& about = f.shell->aboutWindow();
    QVERIFY(about.isVisible());
    QStringList lines = about.findChild<QPlainTextEdit*>("memo1")->toPlainText().split('\n');
    // The line count must be exactly 4 + 19. Only the first, second and last lines are compared by
    // text.
    QCOMPARE(lines.size(), 4 + 19);
    QCOMPARE(lines.at(0), languageEntry("english", 7, 4));
    QCOMPARE(lines.at(1), QString(" "));
    QCOMPARE(lines.last(), languageEntry("english", 7, 24));
    // The version label is language entry 64 followed directly by "3.27".
    QCOMPARE(about.findChild<QLabel*>("Label2")->text(), languageEntry("english", 1, 64) + "3.27");
  }

  void theStartWindowCanBeSwitchedOff() {
    ShellFixture f;
    auto& start = f.shell->startWindow();
    // The zero-delay timer ticks only when events are processed. The flag check right after the
    // call relies on showStartWindowIfWanted itself running an event loop, so this lambda has
    // ticked by then.
    QTimer::singleShot(0, &start, [&] {
      start.findChild<QCheckBox*>("CheckBox1")->setChecked(true);
      start.reject();
    });
    f.shell->showStartWindowIfWanted({});
    // Ticking CheckBox1 and rejecting the window is what clears kStartWindow.
    QVERIFY(!f.window.context.settings.readFlag(settings::kStartWindow));
    // Now it stays away.
    bool shown = false;
    QTimer::singleShot(0, &start, [&] {
      shown = start.isVisible();
      start.reject();
    });
    f.shell->showStartWindowIfWanted({});
    // If the second call did not open a loop, this processEvents still lets the timer run, so
    // `shown` is always filled in before the check.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
  }

  void theStartWindowHintsFollowThePictures() {
    ShellFixture f;
    auto& start = f.shell->startWindow();
    start.show();
    auto* hint = start.findChild<QLabel*>("Label7");
    QEvent enter(QEvent::Enter);
    // sendEvent delivers synchronously, so the hint can be compared right after each event.
    QCoreApplication::sendEvent(start.findChild<QToolButton*>("Image2"), &enter);
    QCOMPARE(hint->text(), languageEntry("english", 10, 9));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(start.findChild<QToolButton*>("Image2"), &leave);
    QCOMPARE(hint->text(), languageEntry("english", 10, 7));
    start.hide();
  }

  void aStartWithAProjectOrBrowserShowsNoStartWindow() {
    ShellFixture f;
    // Neither a "/browser" argument nor a path to a .kxp project may bring up the start window.
    for (QStringList arguments : {QStringList{"/browser"}, QStringList{"/tmp/x.kxp"}}) {
      bool shown = false;
      QTimer::singleShot(0, &f.shell->startWindow(), [&] {
        shown = f.shell->startWindow().isVisible();
        f.shell->startWindow().reject();
      });
      f.shell->showStartWindowIfWanted(arguments);
      QCoreApplication::processEvents();
      QVERIFY(!shown);
    }
  }
};

QTEST_MAIN(ProgramShellTest)
#include "program_shell_test.moc"
