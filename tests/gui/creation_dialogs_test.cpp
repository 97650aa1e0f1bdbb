// The known-links project dialog with its address generator, and the project
// wizard's two paths, driven from the main window by objectName.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>

#include <filesystem>

#include "common/file_io.h"
#include "common/text.h"
#include "gui/cli_project_check.h"
#include "gui/dialog_driver.h"
#include "gui/main_window_fixture.h"

using namespace korvex;
using korvex::test::whenShown;
using korvex::test::WindowFixture;
using korvex::test::child;
using korvex::test::entry;

namespace {

// Gives the objectName of the page the wizard's "Pages" stack now shows, so a test can record
// where each Next or Back click led; a missing stack is only warned about by child and then
// dereferenced.
QString currentPanel(QWidget *wizard) {
  return child<QStackedWidget>(wizard, "Pages")->currentWidget()->objectName();
}

} // namespace

// Each slot builds its own WindowFixture and arms a whenShown handler for the dialog's objectName
// before opening it, because the dialog is modal: the handler runs inside its event loop, and the
// checks after the opening call run only once it has closed.
class CreationDialogsTest : public QObject {
  Q_OBJECT
private slots:
  // The path expected below is links.txt's folder with the name links.kxp, since the project is
  // saved beside the typed list file with the .kxp ending.
  void aKnownLinksProjectFromTheDialogIsWhatTheCommandLineWrites() {
    WindowFixture f;
    const std::string path = f.home.file("lists/links.kxp");
    auto shown = whenShown("TForm5", [&](QWidget *dialog) {
      auto *ok = child<QPushButton>(dialog, "Button2");
      QVERIFY(!ok->isEnabled()); // an empty list
      // The file field is read-only to the user, but setText from code still fills it.
      QVERIFY(child<QLineEdit>(dialog, "XPEdit1")->isReadOnly());
      child<QLineEdit>(dialog, "XPEdit1")
          ->setText(QString::fromStdString(f.home.file("lists/links.txt")));
      // The blank line between the two addresses matches the '' argument in the command line
      // below, so both projects are expected to keep an empty entry in that place.
      child<QPlainTextEdit>(dialog, "Memo1")
          ->setPlainText(
              "http://127.0.0.1:1/a.htm\n\nhttp://127.0.0.1:1/b.htm\n");
      child<QLineEdit>(dialog, "tfXPEdit2")->setText("http://referer.org/");
      QVERIFY(ok->isEnabled());
      QVERIFY(test::saveScreenshot(dialog, "known-links-dialog.png"));
      ok->click();
    });
    // The handler was armed first; triggering N15 opens TForm5 and blocks until it closes.
    f.window->findChild<QAction *>("N15")->trigger();
    // The flag is still false if the handler never ran, after whenShown's bound of 60000 ms ran
    // out.
    QVERIFY(*shown);
    QCOMPARE(f.window->project().projectPath, path); // .txt became .kxp
    QVERIFY(f.window->project().isKnownLinks());
    // The expected text comes from entry 7 of section 5 of the fixture's table, not from a
    // literal.
    QCOMPARE(f.window->statusPanelText(1), entry(f, 5, 7));

    // The same list and referer go through the command line into cli/links.kxp, and that file is
    // compared with the one the dialog wrote.
    test::compareWithCliProject(
        f.home, path,
        "new-list -o cli/links.kxp http://127.0.0.1:1/a.htm '' "
        "http://127.0.0.1:1/b.htm --referer http://referer.org/",
        f.home.file("cli/links.kxp"));
  }

  void theGeneratorAppendsToTheListAndRefusesBadFields() {
    WindowFixture f;
    QStringList lines;
    QStringList messages;
    auto shown = whenShown("TForm5", [&](QWidget *dialog) {
      auto *memo = child<QPlainTextEdit>(dialog, "Memo1");
      auto *generate = child<QPushButton>(dialog, "Button4");
      // The generator sits on tab 1; generating switches back to tab 0, as checked just after.
      child<QTabWidget>(dialog, "PageControl1")->setCurrentIndex(1);
      QVERIFY(!child<QWidget>(dialog, "GroupBox3")
                   ->isEnabled()); // one counter: the second is off
      // "#1" marks where counter 1's value goes. Start 0, end 10 and step 3 give 1, 4, 7 and 10;
      // the next value, 13, is past the end.
      child<QLineEdit>(dialog, "Edit1")->setText("http://h/p#1.htm");
      child<QLineEdit>(dialog, "Edit_nach1")->setText("0");
      child<QLineEdit>(dialog, "Edit_kon1")->setText("10");
      child<QLineEdit>(dialog, "Edit_step1")->setText("3");
      generate->click();
      QCOMPARE(child<QTabWidget>(dialog, "PageControl1")->currentIndex(), 0);
      QCOMPARE(child<QLineEdit>(dialog, "Edit_nach1")->text(),
               QString("1")); // 0 is taken as 1
      // The lines are joined by newlines with none after the last, and the "#1" mark is gone from
      // each of them.
      QCOMPARE(memo->toPlainText(),
               QString("http://h/p1.htm\nhttp://h/p4.htm\nhttp://h/"
                       "p7.htm\nhttp://h/p10.htm"));

      // Two counters, nested, the second through letters.
      memo->clear();
      // Counter 1 now runs from the corrected start 1 to 2 in steps of 1, and "#2" takes counter
      // 2.
      child<QLineEdit>(dialog, "Edit1")->setText("http://h/#1/#2");
      child<QLineEdit>(dialog, "Edit_kon1")->setText("2");
      child<QLineEdit>(dialog, "Edit_step1")->setText("1");
      // Clicking XPRadioButton2 is what enables the second counter's group.
      child<QRadioButton>(dialog, "XPRadioButton2")->click();
      QVERIFY(child<QWidget>(dialog, "GroupBox3")->isEnabled());
      // XPRadioButton6 switches counter 2 to letters, which hides its numeric start field.
      child<QRadioButton>(dialog, "XPRadioButton6")->setChecked(true);
      QVERIFY(child<QLineEdit>(dialog, "Edit_nach2")->isHidden());
      child<QComboBox>(dialog, "kon_bukv2")->setCurrentIndex(2); // "c"
      generate->click();
      // Two numbers times three letters give six lines. Counter 1 is the outer loop: 1/a, 1/b,
      // 1/c, then 2/a.
      QCOMPARE(memo->toPlainText().split('\n').size(), 6);
      QVERIFY(memo->toPlainText().startsWith(
          "http://h/1/a\nhttp://h/1/b\nhttp://h/1/c\nhttp://h/2/a"));

      // A field that is not a whole number stops everything before the first
      // line.
      memo->clear();
      // Cleared so the count below holds only what this click reports.
      f.messages.clear();
      child<QLineEdit>(dialog, "Edit_kon1")->setText("ten");
      generate->click();
      QVERIFY(memo->toPlainText().isEmpty());
      // Copied here so it can be checked after the dialog has closed.
      messages = f.messages;
      lines << child<QLineEdit>(dialog, "Edit_kon1")->text();
      // Button3 closes the dialog without making a project, so the project stays Closed.
      child<QPushButton>(dialog, "Button3")->click();
    });
    f.window->findChild<QAction *>("N15")->trigger();
    QVERIFY(*shown);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(QString::fromUtf8("Конечное состояние")),
             qPrintable(messages[0]));
    // A refused field must not have opened a project either.
    QVERIFY(f.window->project().projectState == project::ProjectState::Closed);
  }

  void theWizardMakesASiteProjectWithItsOwnSettings() {
    WindowFixture f;
    const std::string path = f.home.file("wizard/site.kxp");
    QStringList panels;
    QStringList messages;
    auto shown = whenShown("TForm15", [&](QWidget *wizard) {
      auto *next = child<QPushButton>(wizard, "Button3");
      auto *finish = child<QPushButton>(wizard, "Button2");
      // On the first page Back is hidden and RadioButton1, the site path, is preselected.
      QVERIFY(!child<QPushButton>(wizard, "tfXPButton1")->isVisible());
      QVERIFY(child<QRadioButton>(wizard, "RadioButton1")->isChecked());
      next->click();
      child<QLineEdit>(wizard, "XPEdit1")
          ->setText(QString::fromStdString(path));
      next->click();
      child<QLineEdit>(wizard, "XPEdit3")->setText("127.0.0.1:1/dir");
      next->click(); // "www." question answered No
      panels << currentPanel(wizard);
      QCOMPARE(child<QLineEdit>(wizard, "XPEdit4")->text(),
               QString("3")); // one "/" typed, plus 2
      // "two" is not a number, and nothing complains until Finish is pressed.
      child<QLineEdit>(wizard, "tfXPEdit2")->setText("two");
      next->click();
      panels << currentPanel(wizard);
      // On the last page Next is hidden and Finish takes entry 6 of section 11 as its caption.
      QVERIFY(!next->isVisible());
      QCOMPARE(finish->text(), entry(f, 11, 6));
      QVERIFY(test::saveScreenshot(wizard, "project-wizard.png"));
      f.messages.clear();
      finish->click(); // the streams field is not a number: nothing is written
      messages = f.messages;
      QVERIFY(!fileExists(path));
      // With the field fixed, the second Finish writes the file and closes the wizard.
      child<QLineEdit>(wizard, "tfXPEdit2")->setText("2");
      finish->click();
    });
    f.window->findChild<QAction *>("N16")->trigger();
    QVERIFY(*shown);
    QCOMPARE(panels, QStringList({"Panel1_3", "Panel1_4"}));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(f.window->project().projectPath, path);
    const std::string text = readWholeFile(path).value();
    // Sections end in CRLF. Level=3 comes from XPEdit4 and Kol=2 from the streams field; Time=60
    // was never typed in this test.
    for (const char *line :
         {"url=http://127.0.0.1:1/dir/\r\n", "[Level scan]\r\nLevel=3\r\n",
          "[Threads]\r\nKol=2\r\n", "[Time out]\r\nTime=60\r\n"})
      QVERIFY2(text.find(line) != std::string::npos, line);
    QCOMPARE(f.window->project().threads, 2);
  }

  void theWizardsKnownLinksPathAndItsBackButton() {
    WindowFixture f;
    const std::string path = f.home.file("wizard/list.kxp");
    QStringList panels;
    auto shown = whenShown("TForm15", [&](QWidget *wizard) {
      auto *next = child<QPushButton>(wizard, "Button3");
      auto *back = child<QPushButton>(wizard, "tfXPButton1");
      auto *finish = child<QPushButton>(wizard, "Button2");
      // RadioButton2 takes the list path, so the page after the file page is Panel2_1.
      child<QRadioButton>(wizard, "RadioButton2")->setChecked(true);
      next->click();
      child<QLineEdit>(wizard, "XPEdit1")
          ->setText(QString::fromStdString(path));
      next->click();
      panels << currentPanel(wizard);
      next->click(); // an empty list keeps the page
      panels << currentPanel(wizard);
      child<QLineEdit>(wizard, "Edit1")->setText("http://h/page#.htm");
      child<QLineEdit>(wizard, "Edit_kon")->setText("3");
      // tfXPButton3 fills Memo1 from the template. With end 3, "#" becomes 1, 2 and 3.
      child<QPushButton>(wizard, "tfXPButton3")->click();
      // Back to the file page and forward again empties the list.
      back->click();
      panels << currentPanel(wizard);
      next->click();
      // The list made before Back has been cleared, so it must be generated again.
      QVERIFY(child<QPlainTextEdit>(wizard, "Memo1")->toPlainText().isEmpty());
      child<QLineEdit>(wizard, "Edit1")->setText("http://h/page#.htm");
      child<QLineEdit>(wizard, "Edit_kon")->setText("3");
      child<QPushButton>(wizard, "tfXPButton3")->click();
      // With a list present, Next reaches the finish page, Panel1_4.
      next->click();
      panels << currentPanel(wizard);
      back->click(); // leaving the finish page gives the cancel caption back
      QCOMPARE(finish->text(), entry(f, 11, 5));
      QVERIFY(next->isVisible());
      // Forward again to the finish page, where Finish writes the list project.
      next->click();
      finish->click();
    });
    f.window->findChild<QAction *>("N16")->trigger();
    QVERIFY(*shown);
    QCOMPARE(panels,
             QStringList({"Panel2_1", "Panel2_1", "Panel1_2", "Panel1_4"}));
    QCOMPARE(f.window->project().projectPath, path);
    // The list is written as a count, Razm=3, followed by url1 to url3 in order.
    QVERIFY(readWholeFile(path).value().find(
                "Razm=3\r\nurl1=http://h/page1.htm\r\nurl2=http://h/"
                "page2.htm\r\nurl3=http://h/page3.htm\r\n") !=
            std::string::npos);
  }

  // Finish pressed on the second page, with a path typed, must act as cancel: no file and no open
  // project.
  void theWizardsFinishButtonCancelsBeforeTheLastPage() {
    WindowFixture f;
    auto shown = whenShown("TForm15", [&](QWidget *wizard) {
      child<QPushButton>(wizard, "Button3")->click();
      child<QLineEdit>(wizard, "XPEdit1")
          ->setText(QString::fromStdString(f.home.file("never.kxp")));
      child<QPushButton>(wizard, "Button2")->click();
    });
    // Opened through the window's method rather than through action N16.
    f.window->openProjectWizard();
    QVERIFY(*shown);
    QVERIFY(!fileExists(f.home.file("never.kxp")));
    QVERIFY(f.window->project().projectState == project::ProjectState::Closed);
  }
};

QTEST_MAIN(CreationDialogsTest)
#include "creation_dialogs_test.moc"
