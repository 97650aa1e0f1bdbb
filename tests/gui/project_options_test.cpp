// The project options dialog: loading a project, the pages for each kind,
// writing changed values back with Apply and Ok, Cancel, and numbers that are
// not numbers.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include "common/file_io.h"
#include "gui/dialog_driver.h"
#include "gui/main_window_fixture.h"
#include "project/project_writer.h"

using namespace korvex;
using korvex::test::whenShown;
using korvex::test::WindowFixture;
using korvex::test::child;
using korvex::test::entry;

namespace {

// Creates a site project at home/site.kxp and opens it. Returns its path, or an empty string if
// creating or opening fails, so callers check for empty.
std::string openSiteProject(WindowFixture &f) {
  project::SiteProjectRequest request;
  request.path = f.home.file("site.kxp");
  request.typedAddress = "http://127.0.0.1:1/docs/";
  // The second field is the user that the options dialog later shows in InfoUser as "tester".
  request.info = {"01.02.2026", "tester", "first"};
  project::ProjectSettings ignored;
  if (!project::createSiteProject(request, f.context.protector, ignored))
    return {};
  if (!f.window->openProject(QString::fromStdString(request.path)))
    return {};
  return request.path;
}

// True only when the file can be read and contains `text`; an unreadable file gives false.
bool has(const std::string &path, const std::string &text) {
  auto content = readWholeFile(path);
  return content && content->find(text) != std::string::npos;
}

} // namespace

// Every case opens the options dialog, TForm7, through a whenShown callback, or calls it without a
// project. Values are checked both in the dialog and in the project file afterwards.
class ProjectOptionsTest : public QObject {
  Q_OBJECT
private slots:
  void aSiteProjectsOptionsAreLoadedAndWrittenBack() {
    WindowFixture f;
    const std::string path = openSiteProject(f);
    QVERIFY(!path.empty());
    const std::string before = readWholeFile(path).value();
    QStringList messages;
    auto shown = whenShown("TForm7", [&](QWidget *dialog) {
      auto *tree = child<QTreeWidget>(dialog, "TreeView1");
      int nodes = 0;
      // QTreeWidgetItemIterator walks nested items as well, so 16 counts every node, not just the
      // top level.
      for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++nodes;
      QCOMPARE(nodes, 16);
      auto *start = child<QLineEdit>(dialog, "XPEdit2");
      QCOMPARE(start->text(), QString("http://127.0.0.1:1/docs/"));
      QVERIFY(!start->isReadOnly()); // nothing downloaded yet
      QCOMPARE(child<QLineEdit>(dialog, "XPEdit4")->text(), QString("6"));
      QCOMPARE(child<QLineEdit>(dialog, "InfoUser")->text(), QString("tester"));
      // For a site project these two widgets are hidden; the known-links case below shows
      // tfXPEdit8.
      QVERIFY(child<QWidget>(dialog, "tfXPEdit8")->isHidden());
      QVERIFY(child<QWidget>(dialog, "CheckBox10")->isHidden());
      QVERIFY(!child<QLabel>(dialog, "StatQueued")->text().isEmpty());
      QCOMPARE(child<QListWidget>(dialog, "TypeList_Graph")->count(), 16);
      QVERIFY(child<QRadioButton>(dialog, "RadioButton2")->isChecked());
      QCOMPARE(child<QLabel>(dialog, "ScheduleLabel1")->text(),
               entry(f, 1, 44));

      // A bad number names its field and writes nothing.
      child<QLineEdit>(dialog, "XPEdit5")->setText("9O");
      f.messages.clear();
      child<QPushButton>(dialog, "ButtonApply")->click();
      // Copied while the dialog is open; it is checked afterwards to name the timeout field.
      messages = f.messages;
      QCOMPARE(readWholeFile(path).value(), before);

      // Apply writes and leaves the dialog open.
      child<QLineEdit>(dialog, "XPEdit5")->setText("90");
      child<QCheckBox>(dialog, "CheckBox6")->setChecked(true);
      child<QPushButton>(dialog, "ButtonApply")->click();
      QVERIFY(dialog->isVisible());
      // The file stores sections with CRLF line ends: XPEdit5 is written as Time under [Time out],
      // and CheckBox6 as Parametr=1 under [Scan on deep].
      QVERIFY(has(path, "[Time out]\r\nTime=90\r\n"));
      QVERIFY(has(path, "[Scan on deep]\r\nParametr=1\r\n"));

      child<QTreeWidget>(dialog, "TreeView1")
          ->setCurrentItem(tree->topLevelItem(1)->child(1)->child(1)); // Graph
      QVERIFY(test::saveScreenshot(dialog, "project-options-dialog.png"));
      // Ok: a required address without scheme is written and queued with one.
      child<QPlainTextEdit>(dialog, "Memo4")
          ->setPlainText("127.0.0.1:1/extra.htm");
      child<QLineEdit>(dialog, "XPEdit2")->setText("http://127.0.0.1:1/other");
      child<QPushButton>(dialog, "ButtonOk")->click();
    });
    f.window->findChild<QAction *>("N31")->trigger();
    QVERIFY(*shown);
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].contains(QString::fromUtf8("Время ожидания")),
             qPrintable(messages[0]));
    QVERIFY(
        has(path, "[Required URLs]\r\nurls=http://127.0.0.1:1/extra.htm;\r\n"));
    QVERIFY(has(path, "url=http://127.0.0.1:1/other/\r\n"));
    QVERIFY(f.window->queue().find("http://127.0.0.1:1/extra.htm").has_value());
    // Ok also updates the open project in memory, not only the file.
    QCOMPARE(f.window->project().timeoutSec, 90);
    QVERIFY(f.window->project().scanOnDeep);
    QCOMPARE(f.window->project().startUrl,
             std::string("http://127.0.0.1:1/other/"));
  }

  void cancelWritesNothing() {
    WindowFixture f;
    const std::string path = openSiteProject(f);
    const std::string before = readWholeFile(path).value();
    auto shown = whenShown("TForm7", [&](QWidget *dialog) {
      child<QLineEdit>(dialog, "XPEdit5")->setText("5");
      child<QPushButton>(dialog, "ButtonCancel")->click();
    });
    f.window->openProjectOptions();
    QVERIFY(*shown);
    QCOMPARE(readWholeFile(path).value(), before);
    // 60 is what a newly created project holds, so Cancel left both the file and memory untouched.
    QCOMPARE(f.window->project().timeoutSec, 60);
  }

  void aKnownLinksProjectShowsItsListAndHoldsItsStreams() {
    WindowFixture f;
    project::KnownLinksProjectRequest request;
    request.path = f.home.file("list.kxp");
    request.addresses = {"http://127.0.0.1:1/a.zip",
                         "http://127.0.0.1:1/b.zip"};
    request.referer = "http://r/";
    project::ProjectSettings ignored;
    QVERIFY(project::createKnownLinksProject(request, f.context.protector,
                                             ignored));
    QVERIFY(f.window->openProject(QString::fromStdString(request.path)));
    auto shown = whenShown("TForm7", [&](QWidget *dialog) {
      // The addresses are listed one per line, joined with "\n".
      QCOMPARE(child<QPlainTextEdit>(dialog, "Memo1")->toPlainText(),
               QString("http://127.0.0.1:1/a.zip\nhttp://127.0.0.1:1/b.zip"));
      QCOMPARE(child<QLineEdit>(dialog, "tfXPEdit8")->text(),
               QString("http://r/"));
      // The known-links kind shows the referer field and hides or disables the site-only widgets.
      QVERIFY(!child<QWidget>(dialog, "tfXPEdit8")->isHidden());
      QVERIFY(child<QWidget>(dialog, "XPEdit1")->isHidden());
      QVERIFY(child<QWidget>(dialog, "RadioButton2")->isHidden());
      QVERIFY(!child<QWidget>(dialog, "TabSheet12")->isEnabled());
      // The typed 20 is expected back as 15, both in the file (Kol=15) and in project().threads.
      child<QLineEdit>(dialog, "tfXPEdit1")->setText("20");
      child<QPlainTextEdit>(dialog, "Memo1")
          ->appendPlainText("http://127.0.0.1:1/c.zip");
      child<QPushButton>(dialog, "ButtonOk")->click();
    });
    f.window->openProjectOptions();
    QVERIFY(*shown);
    QVERIFY(has(request.path, "[Threads]\r\nKol=15\r\n"));
    // Razm=3 is expected once the third address has been appended.
    QVERIFY(has(request.path, "Razm=3\r\n"));
    QCOMPARE(f.window->project().threads, 15);
  }

  // The project's choice to accept bad https certificates is shown as it is
  // stored and written back as the box is left, for both kinds of project.
  void theAcceptBadCertificatesBoxRoundTripsItsKey() {
    WindowFixture f;
    project::SiteProjectRequest site;
    site.path = f.home.file("site.kxp");
    site.typedAddress = "https://127.0.0.1:1/";
    // The site project stores acceptance as true; the list project keeps the default, which the
    // test expects to be false.
    site.acceptBadCertificates = true;
    project::KnownLinksProjectRequest list;
    list.path = f.home.file("list.kxp");
    list.addresses = {"https://127.0.0.1:1/a.zip"};
    project::ProjectSettings ignored;
    QVERIFY(project::createSiteProject(site, f.context.protector, ignored));
    QVERIFY(project::createKnownLinksProject(list, f.context.protector,
                                             ignored));
    struct Case {
      const std::string &path;
      bool stored;
    };
    for (const Case &c : {Case{site.path, true}, Case{list.path, false}}) {
      QVERIFY(f.window->openProject(QString::fromStdString(c.path)));
      for (int round = 0; round < 2; ++round) {
        // Shown as stored, then flipped and written with Ok.
        const bool expected = round == 0 ? c.stored : !c.stored;
        auto shown = whenShown("TForm7", [&](QWidget *dialog) {
          auto *box = child<QCheckBox>(dialog, "CheckBox12");
          QCOMPARE(box->text(), entry(f, 1, 246));
          QVERIFY(!box->isHidden());
          QCOMPARE(box->isChecked(), expected);
          box->setChecked(!expected);
          child<QPushButton>(dialog, "ButtonOk")->click();
        });
        f.window->openProjectOptions();
        QVERIFY(*shown);
        // The box is left at !expected, so parametr is "0" when expected was true and "1" when it
        // was false.
        QVERIFY2(has(c.path, std::string("[Accept bad certificates]\r\nparametr=") +
                                 (expected ? "0" : "1") + "\r\n"),
                 c.path.c_str());
      }
    }
  }

  void theDialogIsRefusedWithoutAProject() {
    WindowFixture f;
    f.window->openProjectOptions();
    // Without an open project, no dialog appears and exactly one message, entry 74, is given.
    QCOMPARE(f.messages, QStringList{entry(f, 1, 74)});
  }
};

QTEST_MAIN(ProjectOptionsTest)
#include "project_options_test.moc"
