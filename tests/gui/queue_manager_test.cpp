// The queue manager: what it lists and counts, its row commands, OK writing the edited
// rows back into the queue and the crawl state file, Cancel changing nothing, and a
// large queue edited through the same model.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <string>
#include <utility>
#include <vector>

#include "gui/dialog_driver.h"
#include "gui/main_window_fixture.h"
#include "project/crawl_state.h"
#include "project/project_writer.h"
#include "shell/ui/queue_manager_dialog.h"
#include "shell/ui/queue_table_model.h"

using namespace korvex;
using korvex::test::whenShown;
using korvex::test::WindowFixture;

namespace {

using Entries = std::vector<std::pair<std::string, char>>;

const std::string kSite = "http://127.0.0.1:1/docs/";

bool openSiteProject(WindowFixture& f) {
  project::SiteProjectRequest request;
  request.path = f.home.file("site.kxp");
  request.typedAddress = kSite;
  request.info = {"01.02.2026", "tester", "first"};
  project::ProjectSettings ignored;
  if (!project::createSiteProject(request, f.context.protector, ignored)) return false;
  return f.window->openProject(QString::fromStdString(request.path));
}

void fill(model::UrlQueue& queue, const Entries& entries) {
  queue.reset();
  for (const auto& [address, mark] : entries) queue.appendRaw(address, mark);
}

Entries entriesOf(const model::UrlQueue& queue) {
  Entries entries;
  for (int i = 0; i < queue.count(); ++i) entries.emplace_back(std::string(queue.address(i)), queue.mark(i));
  return entries;
}

Entries savedEntries(const std::string& path) {
  model::UrlQueue read;
  if (!project::ReadCrawlState(path, read, {})) return {};
  return entriesOf(read);
}

void selectRows(QTableView* grid, std::initializer_list<int> rows) {
  grid->selectionModel()->clearSelection();
  for (int row : rows)
    grid->selectionModel()->select(grid->model()->index(row, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QString labelText(QWidget* window, const char* name) { return window->findChild<QLabel*>(name)->text(); }

}  // namespace

class QueueManagerTest : public QObject {
  Q_OBJECT
 private slots:
  void editsAreWrittenIntoTheSlotsTheListingUsed() {
    WindowFixture f;
    QVERIFY(openSiteProject(f));
    fill(f.window->queue(), {{kSite + "a.htm", '.'},
                             {kSite + "b.htm", '#'},
                             {kSite + "c.htm", '-'},
                             {kSite + "d.htm", 't'},
                             {kSite + "e.htm", '.'},
                             {kSite + "f.htm", 'r'}});
    bool checked = false;
    auto shown = whenShown("TForm4", [&](QWidget* w) {
      auto* dialog = static_cast<shell::QueueManagerDialog*>(w);
      QTableView* grid = dialog->grid();
      QCOMPARE(grid->model()->rowCount(), 5);  // the downloaded entry is not listed
      QCOMPARE(labelText(w, "Label8"), QString("Links found: 6"));
      QCOMPARE(labelText(w, "Label9"), QString("Downloaded: 1"));
      QCOMPARE(labelText(w, "Label16"), QString("Waiting: 2"));
      QCOMPARE(labelText(w, "Label11"), QString("Not working: 1"));
      QCOMPARE(labelText(w, "Label13"), QString("Timed out: 1"));
      QCOMPARE(labelText(w, "Label12"), QString("Size out of range: 1"));
      QVERIFY(w->findChild<QLabel*>("Label1")->isHidden());
      (void)test::saveScreenshot(w, "queue-manager.png");

      selectRows(grid, {1, 3});  // c and e
      w->findChild<QAction*>("N7")->trigger();
      QCOMPARE(QApplication::clipboard()->text(), QString::fromStdString(kSite + "c.htm\r" + kSite + "e.htm\r"));
      w->findChild<QAction*>("N3")->trigger();  // invert: a, d, f
      QCOMPARE(dialog->selectedRows(), (std::vector<int>{0, 2, 4}));

      selectRows(grid, {3});  // e to the top: e a c d f
      w->findChild<QAction*>("MenuItem1")->trigger();
      QCOMPARE(dialog->tableModel().addressAt(0), kSite + "e.htm");
      QCOMPARE(dialog->selectedRows(), (std::vector<int>{0}));
      selectRows(grid, {1});  // a to the end: e c d f a
      w->findChild<QAction*>("MenuItem2")->trigger();
      QCOMPARE(dialog->tableModel().addressAt(4), kSite + "a.htm");
      selectRows(grid, {2});  // delete d: e c f a
      w->findChild<QAction*>("MenuItem3")->trigger();
      QCOMPARE(grid->model()->rowCount(), 4);
      QCOMPARE(labelText(w, "Label13"), QString("Timed out: 0"));
      QCOMPARE(labelText(w, "Label16"), QString("Waiting: 2"));
      QCOMPARE(labelText(w, "Label8"), QString("Links found: 6"));
      checked = true;
      w->findChild<QPushButton*>("Button2")->click();
    });
    f.window->findChild<QAction*>("N36")->trigger();
    QVERIFY(*shown);
    QVERIFY(checked);
    // Rows e c f a went into the slots of a c d e; the slot of f was emptied and dropped;
    // the downloaded b kept its place.
    const Entries expected{{kSite + "e.htm", '.'},
                           {kSite + "b.htm", '#'},
                           {kSite + "c.htm", '-'},
                           {kSite + "f.htm", 'r'},
                           {kSite + "a.htm", '.'}};
    QCOMPARE(entriesOf(f.window->queue()), expected);
    QCOMPARE(savedEntries(f.window->project().crawlStatePath()), expected);
  }

  void cancelAndAnAllDownloadedQueueChangeNothing() {
    WindowFixture f;
    QVERIFY(openSiteProject(f));
    const Entries entries{{kSite + "a.htm", '#'}, {kSite + "b.htm", '#'}};
    fill(f.window->queue(), entries);
    auto shown = whenShown("TForm4", [&](QWidget* w) {
      QCOMPARE(static_cast<shell::QueueManagerDialog*>(w)->grid()->model()->rowCount(), 0);
      QCOMPARE(labelText(w, "Label16"), QString("Waiting: 0"));
      w->findChild<QPushButton*>("Button3")->click();
    });
    f.window->findChild<QAction*>("N36")->trigger();
    QVERIFY(*shown);
    QCOMPARE(entriesOf(f.window->queue()), entries);
  }

  void aRefusedWriteKeepsTheQueueAndTheWindow() {
    WindowFixture f;
    QVERIFY(openSiteProject(f));
    const Entries entries{{kSite + "a.htm", '.'}, {kSite + "b.htm", '.'}};
    fill(f.window->queue(), entries);
    shell::QueueManagerDialog dialog(f.context, f.window->userInterface(), f.window->queue(),
                                     f.window->project().crawlStatePath());
    dialog.load({});
    dialog.setWriteGuard([] { return false; });  // as while a crawl runs
    dialog.grid()->selectionModel()->select(dialog.tableModel().index(0, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dialog.deleteSelection();
    dialog.acceptEdits();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(entriesOf(f.window->queue()), entries);
  }

  void aLargeQueueIsPrunedAndReorderedThroughTheModel() {
    WindowFixture f;
    QVERIFY(openSiteProject(f));
    constexpr int kEntries = 200'000;
    model::UrlQueue& queue = f.window->queue();
    queue.reset();
    queue.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
      queue.appendRaw(kSite + "p" + std::to_string(i) + ".htm", i % 4 == 3 ? '#' : '.');

    shell::QueueManagerDialog dialog(f.context, f.window->userInterface(), queue, f.window->project().crawlStatePath());
    dialog.load({});
    const int listed = kEntries / 4 * 3;
    QCOMPARE(dialog.tableModel().rowCount(), listed);
    dialog.selectAllRows();
    QCOMPARE(static_cast<int>(dialog.selectedRows().size()), listed);
    // Every second row goes (through the model: a selection of 75,000 separate ranges
    // is Qt's own slow case); then the last row is moved to the top.
    std::vector<int> everySecond;
    for (int row = 0; row < listed; row += 2) everySecond.push_back(row);
    dialog.tableModel().removeRows(everySecond);
    QCOMPARE(dialog.tableModel().rowCount(), listed / 2);
    dialog.grid()->selectionModel()->select(dialog.tableModel().index(listed / 2 - 1, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    dialog.moveSelectionToTop();
    dialog.acceptEdits();

    const Entries saved = savedEntries(f.window->project().crawlStatePath());
    QCOMPARE(static_cast<int>(saved.size()), kEntries / 4 + listed / 2);
    QCOMPARE(entriesOf(queue), saved);
    // Listed rows were entries 0 1 2 4 5 6 ...; odd rows survive: 1 4 6 9 ...; the last of
    // them (entry 199998) now leads, in the slot of entry 0.
    QCOMPARE(saved[0].first, kSite + "p199998.htm");
    QCOMPARE(saved[1].first, kSite + "p1.htm");
    QCOMPARE(saved[3].first, kSite + "p3.htm");  // a downloaded entry keeps its place
    QCOMPARE(saved[3].second, '#');
  }
};

QTEST_MAIN(QueueManagerTest)
#include "queue_manager_test.moc"
