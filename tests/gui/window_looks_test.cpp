// The main window's and the start window's looks and place among the other windows: our
// own pictures where the desktop's icon theme has none, the start window's history
// picture, and "form stay on top" as resizes, dialogs and the tray's restore apply it.
#include <QCheckBox>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QTest>
#include <QToolButton>

#include "gui/program_shell_fixture.h"
#include "shell/browser/browser_tab.h"
#include "shell/ui/program_icons.h"
#include "shell/ui/start_window.h"
#include "shell/ui/tray_icon.h"
#include "support/test_paths.h"

using namespace korvex;
using korvex::test::languageEntry;
using korvex::test::ShellFixture;
using korvex::test::WindowFixture;

namespace {

// Renders at 24×24 into one fixed format, so two icons can be compared pixel by pixel whatever
// their source.
QImage rendered(const QIcon& icon) { return icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32); }

// Sends a resize event claiming the window grew by 10×10 pixels, without changing its geometry.
// sendEvent delivers it at once, before the next line runs.
void sendResize(QWidget& window) {
  QResizeEvent resized(window.size() + QSize(10, 10), window.size());
  QCoreApplication::sendEvent(&window, &resized);
}

}  // namespace

class WindowLooksTest : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase() {
    // No desktop theme: every picture must come from our own files.
    QIcon::setThemeName("korvex-test-no-theme");
    // Every picture must then come from the test data folder's icon files.
    shell::useProgramIcons(testDataDir());
  }

  // Lists each toolbar, browser and start-window control with the icon name it should show. Rows
  // for the browser and start window carry a prefix, so no two row names clash.
  void ourPicturesStandInWhereTheThemeHasNone_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("picture");
    const std::pair<const char*, const char*> toolBar[] = {
        {"statictext1", "media-playback-start"}, {"statictext2", "media-playback-stop"},
        {"ToolButton17", "preferences-system"},  {"ToolButton13", "network-wired"},
        {"ToolButton18", "help-contents"},       {"ToolButton11", "application-exit"}};
    for (auto [control, picture] : toolBar) QTest::newRow(control) << "main" << control << picture;
    const std::pair<const char*, const char*> browser[] = {
        {"ToolButton2", "go-previous"},    {"ToolButton3", "go-next"},        {"ToolButton4", "process-stop"},
        {"ToolButton5", "view-refresh"},   {"ToolButton6", "go-home"},        {"ToolButton7", "document-print"},
        {"ToolButton8", "preferences-other"}, {"ToolButton1", "go-jump"}};
    for (auto [control, picture] : browser)
      QTest::newRow(qPrintable(QString("browser ") + control)) << "browser" << control << picture;
    const std::pair<const char*, const char*> start[] = {{"Image1", "tools-wizard"},
                                                         {"Image2", "document-open"},
                                                         {"Image4", "document-open-recent"},
                                                         {"Image6", "preferences-system"},
                                                         {"Image5", "text-x-generic"}};
    for (auto [control, picture] : start)
      QTest::newRow(qPrintable(QString("start ") + control)) << "start" << control << picture;
  }

  void ourPicturesStandInWhereTheThemeHasNone() {
    QFETCH(QString, where);
    QFETCH(QString, control);
    QFETCH(QString, picture);
    ShellFixture f;
    QWidget* parent = f.window.window.get();
    // Picks the widget whose children hold the control: the main window, its browser or the start
    // window.
    if (where == "browser") parent = &f.window.window->browser();
    if (where == "start") parent = &f.shell->startWindow();
    auto* button = parent->findChild<QToolButton*>(control);
    QVERIFY(button);
    // The expected picture is the file icons/actions/<name>.png in the test data folder.
    QIcon ours(QString(testDataDir()) + "/icons/actions/" + picture + ".png");
    QVERIFY(!ours.isNull());
    QCOMPARE(rendered(button->icon()), rendered(ours));
  }

  // German has no history file of its own and opens the English one.
  void theHistoryPictureOpensTheListOfChangesInTheLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    QTest::newRow("english") << "english" << "history_eng.txt";
    QTest::newRow("german") << "german" << "history_eng.txt";
    QTest::newRow("russian") << "russian" << "history_ru.txt";
  }

  void theHistoryPictureOpensTheListOfChangesInTheLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, file);
    ShellFixture f;
    // The language is changed after the shell is built, so the file to open is chosen when the
    // picture is clicked.
    f.window.context.languageName = language.toStdString();
    auto& start = f.shell->startWindow();
    start.findChild<QToolButton*>("Image5")->click();
    // The fixture records each address passed to the file opener instead of opening it.
    QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(QString(testDataDir()) + "/" + file)});
    QVERIFY(start.findChild<QLabel*>("Label9"));
  }

  // When opening fails, Label7 shows entry 15 followed by the history path. Moving the pointer
  // onto the picture sets entry 14 again.
  void theHistoryPictureSaysWhenTheListCannotBeOpened() {
    ShellFixture f;
    auto& start = f.shell->startWindow();
    // Before any click, Label9 shows entry 13 of section 10.
    QCOMPARE(start.findChild<QLabel*>("Label9")->text(), languageEntry("english", 10, 13));
    // The opener reports failure for every address.
    start.setFileOpener([](const QUrl&) { return false; });
    start.findChild<QToolButton*>("Image5")->click();
    QCOMPARE(start.findChild<QLabel*>("Label7")->text(), languageEntry("english", 10, 15) + start.historyPath());
    // An Enter event on the picture resets Label7.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(start.findChild<QToolButton*>("Image5"), &enter);
    QCOMPARE(start.findChild<QLabel*>("Label7")->text(), languageEntry("english", 10, 14));
  }

  // A resize applies the setting unless a modal dialog is open. Then the previous state stays,
  // unless the window was just restored, in which case the setting wins. For example, "off, under
  // a dialog" keeps topmost true.
  void aResizeAppliesStayOnTopUnlessADialogIsOpen_data() {
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<bool>("topmostBefore");
    QTest::addColumn<bool>("dialogOpen");
    QTest::addColumn<bool>("justRestored");
    QTest::addColumn<bool>("topmostAfter");
    QTest::newRow("on") << true << false << false << false << true;
    QTest::newRow("off") << false << true << false << false << false;
    QTest::newRow("on, under a dialog") << true << false << true << false << false;
    QTest::newRow("off, under a dialog") << false << true << true << false << true;
    QTest::newRow("on, under a dialog, just restored") << true << false << true << true << true;
    QTest::newRow("off, under a dialog, just restored") << false << true << true << true << false;
  }

  void aResizeAppliesStayOnTopUnlessADialogIsOpen() {
    QFETCH(bool, stayOnTop);
    QFETCH(bool, topmostBefore);
    QFETCH(bool, dialogOpen);
    QFETCH(bool, justRestored);
    QFETCH(bool, topmostAfter);
    WindowFixture f;
    shell::MainWindow& window = *f.window;
    // The window as the setting before left it; then the setting changes.
    QVERIFY(f.context.settings.writeFlag(settings::kFormStayOnTop, settings::kParam, topmostBefore).ok());
    window.show();
    window.setTopmost(topmostBefore ? shell::MainWindow::kTopmost : shell::MainWindow::kNotTopmost);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.topmost(), topmostBefore);
    // The setting changes only now, so the resize is what must apply it.
    QVERIFY(f.context.settings.writeFlag(settings::kFormStayOnTop, settings::kParam, stayOnTop).ok());
    QDialog dialog(&window);
    if (dialogOpen) {
      dialog.setModal(true);
      dialog.show();
      // Waits up to 10 seconds until Qt reports the dialog as the active modal widget.
      QVERIFY(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 10'000));
    }
    // Setting the mark before the resize lets it override the open dialog.
    if (justRestored) window.markJustRestored();
    sendResize(window);
    QCOMPARE(window.topmost(), topmostAfter);
    // The resize consumes the mark in every row, whether it was set or not.
    QVERIFY(!window.justRestored());  // the mark serves one resize
    dialog.hide();
  }

  void comingBackFromTheTrayMarksTheWindowJustRestored_data() {
    QTest::addColumn<bool>("stayOnTop");
    QTest::newRow("stay on top") << true;
    QTest::newRow("normal") << false;
  }

  // Restoring from the tray leaves the window visible, marked just restored, and topmost exactly
  // when the setting asks for it.
  void comingBackFromTheTrayMarksTheWindowJustRestored() {
    QFETCH(bool, stayOnTop);
    ShellFixture f(true);
    shell::MainWindow& window = *f.window.window;
    QVERIFY(f.window.context.settings.writeFlag(settings::kFormStayOnTop, settings::kParam, stayOnTop).ok());
    window.show();
    // Minimizing must succeed first, so the restore that follows has something to bring back.
    QVERIFY(f.shell->minimizeToTray());
    f.shell->restoreFromTray();
    QVERIFY(window.isVisible());
    QVERIFY(window.justRestored());
    QCOMPARE(window.topmost(), stayOnTop);
  }
};

QTEST_MAIN(WindowLooksTest)
#include "window_looks_test.moc"
