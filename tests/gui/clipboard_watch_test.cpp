// The clipboard watch: which copied texts count as addresses, when the program acts on
// them, and what a command line or a second copy's arguments ask for.
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QApplication>
#include <QTimer>

#include "gui/program_shell_fixture.h"
#include "shell/ui/clipboard_watch.h"
#include "shell/ui/command_line_request.h"
#include "shell/ui/tray_icon.h"

using namespace korvex;
using korvex::test::ShellFixture;

namespace {

struct Recorder {
  bool running = false;
  QStringList opened;
  // The returned hooks capture this by pointer, so the Recorder has to outlive any watch given
  // them; each test declares it before the watch, so it is destroyed after the watch. The first
  // hook is read at every offered text, so flipping running between calls takes effect at once.
  shell::ClipboardWatch::Hooks hooks() {
    return {[this] { return running; }, [this](const QString& address) { opened << address; }};
  }
};

}  // namespace

class ClipboardWatchTest : public QObject {
  Q_OBJECT
 private slots:
  void copiedTextsAreAddressesByTheirPositions_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");  // empty: not an address
    QTest::newRow("http at 1") << "http://example.com/a" << "http://example.com/a";
    QTest::newRow("www at 1, case kept") << "WWW.Example.com/Path" << "WWW.Example.com/Path";
    QTest::newRow("https") << "https://example.com/" << "https://example.com/";
    QTest::newRow("http at 20") << QString(19, 'x') + "http://a.b/" << QString(19, 'x') + "http://a.b/";
    QTest::newRow("http at 21") << QString(20, 'x') + "http://a.b/" << "";
    QTest::newRow("www at 20") << "see the site at our www.a.b" << "";
    QTest::newRow("www at 20 exactly") << QString(19, ' ') + "www.a.b" << "www.a.b";
    // The whole text comes back although its "http" lies past the limit, because the "www" mark at
    // the fourth character is early enough: either mark counts.
    QTest::newRow("first http late, www early") << "go www.a.b " + QString(30, 'x') + "http" << "go www.a.b " + QString(30, 'x') + "http";
    QTest::newRow("199 characters") << "http://a.b/" + QString(188, 'x') << "http://a.b/" + QString(188, 'x');
    QTest::newRow("200 characters") << "http://a.b/" + QString(189, 'x') << "";
    QTest::newRow("no mark") << "just some words" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("line break dropped") << "http://a.b/\n" << "http://a.b/";
  }
  // copiedAddress returns an optional; value_or turns "no address" into the empty string that the
  // data rows use for that case.
  void copiedTextsAreAddressesByTheirPositions() {
    QFETCH(QString, text);
    QFETCH(QString, address);
    auto found = shell::copiedAddress(text);
    QCOMPARE(found.value_or(QString()), address);
  }

  // Passing nullptr instead of a clipboard leaves the test to feed texts through onClipboardText
  // directly. Each refusing condition is set alone and undone before the next, so each refusal can
  // come only from the condition just set; the last comparison shows that no refused text reached
  // the open hook.
  void theWatchActsOnlyWhenOnIdleAndNotPaused() {
    test::WindowFixture f;
    Recorder recorder;
    shell::ClipboardWatch watch(f.context.settings, recorder.hooks(), nullptr);
    QVERIFY(watch.onClipboardText("http://example.com/"));
    QCOMPARE(recorder.opened, QStringList{"http://example.com/"});

    recorder.running = true;
    QVERIFY(!watch.onClipboardText("http://example.com/running"));
    recorder.running = false;

    watch.setPaused(true);
    QVERIFY(!watch.onClipboardText("http://example.com/paused"));
    watch.setPaused(false);

    // The flag is written after the watch exists and still makes it refuse, so the watch reads
    // kShowBuffer at each offered text rather than once at construction.
    QVERIFY(f.context.settings.writeFlag(settings::kShowBuffer, settings::kParam, false).ok());
    QVERIFY(!watch.onClipboardText("http://example.com/off"));
    QVERIFY(f.context.settings.writeFlag(settings::kShowBuffer, settings::kParam, true).ok());

    QVERIFY(!watch.onClipboardText("no address here"));
    QCOMPARE(recorder.opened, QStringList{"http://example.com/"});
  }

  void aCopyToTheDesktopsClipboardReachesTheWatch() {
    test::WindowFixture f;
    Recorder recorder;
    QClipboard* clipboard = QGuiApplication::clipboard();
    shell::ClipboardWatch watch(f.context.settings, recorder.hooks(), clipboard);
    clipboard->setText("www.example.com/page");
    // The desktop clipboard's change may reach the watch only once the event loop runs, so the
    // test polls for up to 20 seconds instead of checking at once.
    QTRY_COMPARE_WITH_TIMEOUT(recorder.opened, QStringList{"www.example.com/page"}, 20000);
  }

  void aPauseLastsAsLongAsItsDialog() {
    test::WindowFixture f;
    Recorder recorder;
    shell::ClipboardWatch watch(f.context.settings, recorder.hooks(), nullptr);
    {
      // The pause acts as a scope guard: the watch refuses while it lives and accepts the same
      // text again once it is destroyed at the closing brace.
      shell::ClipboardWatchPause pause(&watch);
      QVERIFY(!watch.onClipboardText("http://example.com/"));
    }
    QVERIFY(watch.onClipboardText("http://example.com/"));
  }

  void anOpenModalWindowPausesTheWatch() {
    test::WindowFixture f;
    Recorder recorder;
    shell::ClipboardWatch watch(f.context.settings, recorder.hooks(), nullptr);
    QDialog dialog(f.window.get());
    bool handedOn = true;
    // The zero-delay timer fires inside dialog.exec()'s own event loop, so the text is offered
    // while the modal dialog is open; handedOn starts true, so only a refusal from the watch lets
    // the check pass.
    QTimer::singleShot(0, &dialog, [&] {
      handedOn = watch.onClipboardText("http://example.com/");
      dialog.reject();
    });
    dialog.exec();
    QVERIFY(!handedOn);
    QVERIFY(recorder.opened.isEmpty());
  }

  void theTrayItemFlipsTheWatchForTheNextChange() {
    ShellFixture f;
    auto& settings = f.window.context.settings;
    QMenu* menu = f.shell->tray().menu();
    auto* item = menu->findChild<QAction*>("N24");
    QVERIFY(settings.readFlag(settings::kShowBuffer));
    // The item's checked state is taken from the setting when the menu is about to show, which the
    // test brings about by emitting aboutToShow itself; each trigger then flips kShowBuffer, and
    // the watch follows it on the very next text.
    emit menu->aboutToShow();
    QVERIFY(item->isChecked());
    item->trigger();
    QVERIFY(!settings.readFlag(settings::kShowBuffer));
    QVERIFY(!f.shell->clipboardWatch().onClipboardText("http://example.com/"));
    item->trigger();
    QVERIFY(settings.readFlag(settings::kShowBuffer));
    // The watch hands the address to the new site project dialog, which waits for the
    // user: it is closed as soon as it shows.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    // Polling every 20 ms; the timer lives on the stack, so it stops when this test returns.
    closer.start(20);
    QVERIFY(f.shell->clipboardWatch().onClipboardText("http://example.com/"));
  }

  // A relative project path is joined to the working folder given as the second argument, and a
  // file link is percent-decoded. After the handler prefix, an encoded address is decoded while
  // one that already reads as an address keeps its escapes. javascript: and file: addresses give
  // no address, yet /browser is still reported.
  void commandLinesAskForAProjectOrAnAddress_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("browser");
    QTest::newRow("nothing") << QStringList{} << "" << "" << false;
    QTest::newRow("relative project") << QStringList{"site/a.kxp"} << "/work/dir/site/a.kxp" << "" << false;
    QTest::newRow("absolute project") << QStringList{"/p/a.kxp"} << "/p/a.kxp" << "" << false;
    QTest::newRow("file link to a project") << QStringList{"file:///p/my%20site.kxp"} << "/p/my site.kxp" << "" << false;
    QTest::newRow("browser with address") << QStringList{"/browser", "http://a.b/c"} << "" << "http://a.b/c" << true;
    QTest::newRow("browser alone") << QStringList{"/browser"} << "" << "" << true;
    QTest::newRow("handler, encoded")
        << QStringList{"/browser", "korvex:http%3A%2F%2Fa.b%2Fc%3Fx%3D1%26y%3D2"} << "" << "http://a.b/c?x=1&y=2" << true;
    QTest::newRow("handler, plain, escapes kept")
        << QStringList{"/browser", "korvex:https://a.b/my%20page"} << "" << "https://a.b/my%20page" << true;
    QTest::newRow("handler without /browser") << QStringList{"korvex:www.a.b"} << "" << "www.a.b" << false;
    QTest::newRow("not a web address") << QStringList{"/browser", "korvex:javascript:alert(1)"} << "" << "" << true;
    QTest::newRow("file address refused") << QStringList{"korvex:file:///etc/passwd"} << "" << "" << false;
    QTest::newRow("plain address") << QStringList{"https://a.b/"} << "" << "https://a.b/" << false;
  }
  void commandLinesAskForAProjectOrAnAddress() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, project);
    QFETCH(QString, address);
    QFETCH(bool, browser);
    shell::CommandLineRequest request = shell::readCommandLine(arguments, "/work/dir");
    QCOMPARE(request.projectPath, project);
    QCOMPARE(request.address, address);
    QCOMPARE(request.browser, browser);
  }
};

QTEST_MAIN(ClipboardWatchTest)
#include "clipboard_watch_test.moc"
