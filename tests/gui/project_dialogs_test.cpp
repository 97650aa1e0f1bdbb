// Creating projects from the main window: the new site project dialog and the
// chooser, the project commands' states, drag and drop of an address, the
// recent list on a fresh start and deleting projects. Modal windows are driven
// by objectName.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <filesystem>

#include "common/file_io.h"
#include "common/text.h"
#include "gui/cli_project_check.h"
#include "gui/dialog_driver.h"
#include "gui/main_window_fixture.h"
#include "project/project_writer.h"
#include "settings/recent_projects.h"

using namespace korvex;
using korvex::test::whenShown;
using korvex::test::WindowFixture;
using korvex::test::child;
using korvex::test::entry;

namespace {

// Upper bound, in milliseconds, for a QTRY wait on a dialog that appears after an event has
// already returned.
constexpr int kBoundMs = 60000;

} // namespace

// Each case builds a WindowFixture and drives modal dialogs through whenShown callbacks keyed by
// objectName. *shown is asserted after the triggering call returns.
class ProjectDialogsTest : public QObject {
  Q_OBJECT
private slots:
  void aSiteProjectFromTheDialogIsWhatTheCommandLineWrites() {
    WindowFixture f;
    // Creates the folder the project path is typed into, so the dialog can write there.
    std::filesystem::create_directories(f.home.file("dialog"));
    bool written = false;
    // The callback first checks the defaults: the address passed in, downloadDir +
    // "/project1.kxp", CheckBox1 ticked and the password field masked.
    auto shown = whenShown("TForm2", [&](QWidget *dialog) {
      QCOMPARE(child<QLineEdit>(dialog, "XPEdit3")->text(),
               QString("http://127.0.0.1:1/docs"));
      QCOMPARE(child<QLineEdit>(dialog, "XPEdit1")->text(),
               QString::fromStdString(f.context.paths.downloadDir +
                                      "/project1.kxp"));
      QVERIFY(child<QCheckBox>(dialog, "CheckBox1")->isChecked());
      QCOMPARE(child<QLineEdit>(dialog, "EditPassword")->echoMode(),
               QLineEdit::Password);
      QVERIFY(test::saveScreenshot(dialog, "new-site-dialog.png"));
      // The path is typed without ".kxp"; the checks below expect that extension added
      // ("dialog/site.kxp").
      child<QLineEdit>(dialog, "XPEdit1")
          ->setText(QString::fromStdString(
              f.home.file("dialog/site"))); // no extension
      child<QCheckBox>(dialog, "CheckBox2")->setChecked(true);
      child<QLineEdit>(dialog, "EditLogin")->setText("reader");
      child<QPushButton>(dialog, "Button2")
          ->click(); // "www." question answered No
      written = true;
    });
    f.window->openNewSiteProjectDialog("http://127.0.0.1:1/docs");
    QVERIFY(*shown && written);

    const std::string path = f.home.file("dialog/site.kxp");
    QCOMPARE(f.window->project().projectPath, path);
    QCOMPARE(int(f.window->project().scanLevel),
             6); // http://127.0.0.1:1/docs/ has four "/"
    QCOMPARE(f.window->statusPanelText(1), entry(f, 3, 9));
    // Slot 0 of the recent list holds the newly created project.
    QCOMPARE(settings::RecentProjects(f.context.settings).readSlots()[0], path);
    // A fresh fixture's counter stays at 1 when creation is cancelled (see the next case); a
    // created project takes it to 2.
    QCOMPARE(f.window->projectCounter().value(), 2);

    // The same project is written from the command line into cli/site.kxp and compared with the
    // dialog's file. The arguments repeat the dialog's choices: CheckBox2 ticked and the login
    // "reader".
    test::compareWithCliProject(
        f.home, path,
        "new-site http://127.0.0.1:1/docs -o cli/site.kxp --emails 1 --login "
        "reader",
        f.home.file("cli/site.kxp"));
  }

  void theWwwQuestionAndTheRefusalsKeepTheDialogOpen() {
    WindowFixture f;
    const std::string existing = f.home.file("old.kxp");
    // An existing file with known contents, so a refused overwrite can be proven by reading "keep"
    // back.
    QVERIFY(writeFileAtomically(existing, "keep"));
    QStringList seen;
    auto shown = whenShown("TForm2", [&](QWidget *dialog) {
      auto *address = child<QLineEdit>(dialog, "XPEdit3");
      auto *path = child<QLineEdit>(dialog, "XPEdit1");
      auto *ok = child<QPushButton>(dialog, "Button2");
      // "Ok" follows the two fields.
      path->clear();
      // Ok stays disabled while the path field is empty.
      QVERIFY(!ok->isEnabled());
      path->setText(QString::fromStdString(existing));
      QVERIFY(ok->isEnabled());
      // Yes to the "www." question changes the address and waits for a second
      // "Ok".
      f.questionAnswer = MessageAnswer::Yes;
      ok->click();
      QCOMPARE(address->text(), QString("http://www.host.org/a b"));
      QVERIFY(dialog->isVisible());
      // The existing file: declining the overwrite leaves it alone.
      f.questionAnswer = MessageAnswer::No;
      ok->click();
      QCOMPARE(readWholeFile(existing).value(), std::string("keep"));
      // A space in the address is refused once the overwrite is allowed.
      f.questionAnswer = MessageAnswer::Yes;
      // With the overwrite allowed, the space in the address still stops the write, and the dialog
      // stays open.
      ok->click();
      QCOMPARE(readWholeFile(existing).value(), std::string("keep"));
      QVERIFY(dialog->isVisible());
      // The messages are copied inside the callback, while the dialog is still open, before Escape
      // closes it.
      seen = f.messages;
      QTest::keyClick(dialog, Qt::Key_Escape);
    });
    f.window->openNewSiteProjectDialog("http://host.org/a b");
    QVERIFY(*shown);
    // One entry per prompt, in the order the three clicks raised them; the third click produced
    // two messages.
    QCOMPARE(seen, QStringList({entry(f, 3, 13), entry(f, 3, 12),
                                entry(f, 3, 12), entry(f, 3, 10)}));
    QVERIFY(f.window->project().projectState == project::ProjectState::Closed);
    // Escape leaves no project open and the counter unchanged at 1.
    QCOMPARE(f.window->projectCounter().value(), 1);
  }

  void theClipboardFillsTheStartFieldOnlyWithAnAddress() {
    struct Case {
      QString clipboard;
      QString expected;
    };
    const Case cases[] = {
        {"abcd http://site.org/", "abcd http://site.org/"},
        {"www.site.org", "www.site.org"},
        {"not an address", ""}, // the field keeps what it held (empty here)
    };
    for (const Case &c : cases) {
      WindowFixture f;
      QApplication::clipboard()->setText(c.clipboard);
      // The sentinel tells a dialog that never appeared apart from one that showed an empty field.
      QString got = "<not shown>";
      auto shown = whenShown("TForm2", [&](QWidget *dialog) {
        got = child<QLineEdit>(dialog, "XPEdit3")->text();
        // Button3 closes the dialog without creating a project, so only the start field's contents
        // matter here.
        child<QPushButton>(dialog, "Button3")->click();
      });
      f.window->findChild<QAction *>("N14")->trigger();
      QVERIFY2(*shown, qPrintable(c.clipboard));
      QCOMPARE(got, c.expected);
    }
  }

  void theChooserLeadsToTheChosenDialog() {
    WindowFixture f;
    QString next;
    auto chooser = whenShown("TForm17", [&](QWidget *dialog) {
      QVERIFY(child<QRadioButton>(dialog, "RadioButton1")->isChecked());
      QCOMPARE(child<QRadioButton>(dialog, "RadioButton2")->text(),
               entry(f, 12, 3));
      QVERIFY(test::saveScreenshot(dialog, "new-project-chooser.png"));
      child<QPushButton>(dialog, "Button1")->click();
      // The site dialog's callback is registered inside the chooser's callback, before Button1 is
      // clicked, so it is in place when that dialog opens.
      whenShown("TForm2", [&](QWidget *site) {
        next = site->objectName();
        child<QPushButton>(site, "Button3")->click();
      });
    });
    // XPHoverLabel1 is the pane's push button that opens the chooser.
    f.window->findChild<QPushButton *>("XPHoverLabel1")->click();
    QVERIFY(*chooser);
    QCOMPARE(next, QString("TForm2"));
    QVERIFY(f.messages.isEmpty());
  }

  void droppedTextBecomesTheStartAddress() {
    WindowFixture f;
    f.window->show();
    QString got;
    auto shown = whenShown("TForm2", [&](QWidget *dialog) {
      got = child<QLineEdit>(dialog, "XPEdit3")->text();
      child<QPushButton>(dialog, "Button3")->click();
    });
    QMimeData data;
    data.setText("http://dropped.org/page.htm");
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(f.window.get(), &enter);
    // The drag-enter must be accepted, or a real drag would never deliver the drop that follows.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(f.window.get(), &drop);
    QVERIFY(drop.isAccepted());
    // The dialog opens only after the drop event has returned, so the test polls for it instead of
    // checking at once.
    QTRY_VERIFY_WITH_TIMEOUT(*shown, kBoundMs);
    QCOMPARE(got, QString("http://dropped.org/page.htm"));
  }

  void projectCommandsFollowTheOpenProject() {
    WindowFixture f;
    const char *projectCommands[] = {"N28",  "N30", "N31", "N32",
                                     "ZIP1", "N36", "N44"};
    const char *projectLinks[] = {"XPHoverLabel3", "XPHoverLabel5",
                                  "XPHoverLabel9", "XPHoverLabel11",
                                  "XPHoverLabel12"};
    // Checks the project commands and links against `enabled`, and checks that the create, open
    // and delete entries are enabled in every state.
    auto expectProjectCommands = [&](bool enabled) {
      for (const char *name : projectCommands)
        QVERIFY2(f.window->findChild<QAction *>(name)->isEnabled() == enabled,
                 name);
      for (const char *name : projectLinks)
        QVERIFY2(f.window->findChild<QPushButton *>(name)->isEnabled() ==
                     enabled,
                 name);
      // Creating, opening and deleting need no open project, in the menu and in
      // the pane alike.
      for (const char *name : {"N14", "N15", "N16", "N22", "N29"})
        QVERIFY2(f.window->findChild<QAction *>(name)->isEnabled(), name);
      for (const char *name :
           {"XPHoverLabel1", "XPHoverLabel2", "XPHoverLabel14"})
        QVERIFY2(f.window->findChild<QPushButton *>(name)->isEnabled(), name);
    };
    // A fresh fixture has no open project, so every project command starts disabled.
    expectProjectCommands(false);

    project::SiteProjectRequest request;
    request.path = f.home.file("p.kxp");
    request.typedAddress = "http://127.0.0.1:1/";
    project::ProjectSettings ignored;
    QVERIFY(project::createSiteProject(request, f.context.protector, ignored));
    QVERIFY(f.window->openProject(QString::fromStdString(request.path)));
    expectProjectCommands(true);
    // Opening a project also sets the shortcuts: F5 for N31 and F2 for N14.
    QCOMPARE(f.window->findChild<QAction *>("N31")->shortcut(),
             QKeySequence(Qt::Key_F5));
    QCOMPARE(f.window->findChild<QAction *>("N14")->shortcut(),
             QKeySequence(Qt::Key_F2));

    // The scheduler, export and ZIP commands do their work now: the scheduler
    // shows its dialog, the export asks first (No here), and neither says it is
    // not available.
    auto scheduler = whenShown("TForm6", [](QWidget *w) { w->close(); });
    // Cleared so that only what the export command says is compared.
    f.messages.clear();
    f.window->findChild<QAction *>("N32")->trigger();
    QVERIFY(*scheduler);
    f.window->findChild<QAction *>("N30")->trigger();
    QCOMPARE(f.messages, QStringList{entry(f, 1, 223)});
    QVERIFY(!f.messages.contains(entry(f, 1, 242)));

    // Yes confirms the deletion, which closes the project and disables its commands again.
    f.questionAnswer = MessageAnswer::Yes;
    f.window->deleteProject(QString::fromStdString(request.path));
    expectProjectCommands(false);
  }

  void theRecentListOfAFreshStartShowsNoAbsentRows() {
    WindowFixture f;
    QStringList rows;
    bool firstEnabled = true;
    auto shown = whenShown("recentProjectsMenu", [&](QWidget *popup) {
      for (QAction *item : popup->actions())
        rows << item->text();
      firstEnabled = popup->actions().value(0)->isEnabled();
      static_cast<QMenu *>(popup)->close();
    });
    f.window->show();
    f.window->showRecentProjects();
    QVERIFY(*shown);
    // On a fresh start the list has a single placeholder row, and that row is disabled.
    QCOMPARE(rows, QStringList{"Name of project is absent"});
    QVERIFY(!firstEnabled);

    std::string path = f.home.file("one.kxp");
    QVERIFY(settings::RecentProjects(f.context.settings).putInFront(path));
    rows.clear();
    shown = whenShown("recentProjectsMenu", [&](QWidget *popup) {
      for (QAction *item : popup->actions())
        rows << item->text();
      static_cast<QMenu *>(popup)->close();
    });
    f.window->showRecentProjects();
    QVERIFY(*shown);
    // Once one path is stored, the list shows only that path, with no placeholder.
    QCOMPARE(rows, QStringList{QString::fromStdString(path)});
  }

  void deletingAKnownLinksProjectAsksWithoutSpeakingOfItsDownloads() {
    WindowFixture f;
    project::KnownLinksProjectRequest request;
    request.path = f.home.file("list.kxp");
    request.addresses = {"http://127.0.0.1:1/a.htm"};
    project::ProjectSettings ignored;
    QVERIFY(project::createKnownLinksProject(request, f.context.protector,
                                             ignored));
    f.window->deleteProject(
        QString::fromStdString(request.path)); // answered No
    // The fixture's default answer declines, so the file must still exist. The single question
    // names the path between entries 97 and 240.
    QVERIFY(fileExists(request.path));
    QCOMPARE(f.messages, QStringList{entry(f, 1, 97) +
                                     QString::fromStdString(request.path) +
                                     entry(f, 1, 240)});
  }
};

QTEST_MAIN(ProjectDialogsTest)
#include "project_dialogs_test.moc"
