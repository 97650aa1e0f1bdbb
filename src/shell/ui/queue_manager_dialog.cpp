/*
 * Builds the queue manager window in code and edits the queue through QueueTableModel. The grid
 * shows the rows the model loaded. The edit menu and the grid's context menu select, copy, move
 * and delete rows, and the legend and statistics boxes describe the row states and their counts.
 * Captions come from language section 16, and each entry comes with a design caption. The order of
 * use is construct, then load, which fills the model and recounts, then exec. Only Ok goes through
 * acceptEdits, which writes the model back into the queue and saves the crawl state.
 */
#include "shell/ui/queue_manager_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "project/crawl_state.h"
#include "shell/ui/display_text.h"
#include "shell/ui/queue_table_model.h"

namespace korvex::shell {
namespace {

// The language section of every caption in this window.
constexpr int kSection = 16;  // "url_manager"

using dialogs::named;

// The legend: label name, picture, language entry, design caption.
struct LegendLine {
  const char* name;
  // The index passed to statusIcon and used in the picture's Image%1 object name; 0 marks the line
  // that buildLegend hides.
  int picture;
  // The entry in section 16 that gives the label's caption.
  int entry;
  const char* design;
};
// The array order is the legend's grid row order: Label1 sits in row 0.
constexpr LegendLine kLegend[] = {
    {"Label1", 0, 15, "Документ успешно скачен"},
    {"Label2", 1, 19, "Документа в очереди на скачивание"},
    {"Label3", 2, 17, "Ссылка не работает"},
    {"Label4", 3, 16, "Идет закачка документа"},
    {"Label5", 7, 21, "Истек интервал ожидания"},
    {"Label6", 5, 20, "Размер вне допускаемого диаразона"},
    {"Label7", 6, 18, "Закачка прервана пользователем"},
};

// The statistics labels in their order on the window, with their entries.
constexpr const char* kStatisticNames[8] = {"Label8",  "Label9",  "Label16", "Label10",
                                            "Label11", "Label12", "Label13", "Label14"};
// Runs in step with kStatisticNames and with the values array in refreshStatistics, so index i
// pairs a label, an entry and a count. For example, index 2 is Label16, entry 30 and the waiting
// count.
constexpr int kStatisticEntries[8] = {23, 24, 30, 25, 26, 27, 28, 29};

}  // namespace

QueueManagerDialog::QueueManagerDialog(const ProgramContext& context, UserInterface& ui, model::UrlQueue& queue,
                                       std::string crawlStatePath, QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(ui), m_queue(queue), m_crawlStatePath(std::move(crawlStatePath)) {
  setObjectName("TForm4");
  resize(760, 560);
  auto* layout = new QVBoxLayout(this);
  // setMenuBar places the menu above every other item of the layout.
  layout->setMenuBar(buildEditMenu());
  // Stretch factor 1 gives the grid all the spare height.
  layout->addWidget(buildGrid(), 1);
  auto* boxes = new QHBoxLayout;
  boxes->addWidget(buildLegend(), 1);
  boxes->addWidget(buildStatisticsBox(), 1);
  layout->addLayout(boxes);
  layout->addLayout(buildButtons());
  // Must come after every builder: it finds the widgets by name, and its refreshStatistics call
  // needs m_model and m_statistics.
  applyCaptions();
}

QMenuBar* QueueManagerDialog::buildEditMenu() {
  auto* bar = named(new QMenuBar(this), "MainMenu1");
  QMenu* edit = named(bar->addMenu(QString()), "N1");
  QAction* copy = named(edit->addAction(QString()), "N7");
  // The standard copy and select-all keys of the platform.
  copy->setShortcut(QKeySequence::Copy);
  QAction* all = named(edit->addAction(QString()), "N9");
  all->setShortcut(QKeySequence::SelectAll);
  QAction* invert = named(edit->addAction(QString()), "N3");
  connect(copy, &QAction::triggered, this, [this] { copySelection(); });
  connect(all, &QAction::triggered, this, [this] { selectAllRows(); });
  connect(invert, &QAction::triggered, this, [this] { invertSelection(); });
  return bar;
}

QTableView* QueueManagerDialog::buildGrid() {
  m_model = new QueueTableModel(m_queue, m_context.languageName, this);
  m_grid = named(new QTableView(this), "GridView1");
  m_grid->setModel(m_model);
  m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_grid->setShowGrid(false);
  m_grid->setWordWrap(false);
  // With ActionsContextMenu, the actions added to the grid below form its right-click menu.
  m_grid->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Fixed row heights: the view never measures a million rows.
  m_grid->verticalHeader()->hide();
  m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  m_grid->verticalHeader()->setDefaultSectionSize(20);
  m_grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
  // Column 0 stays 24 pixels wide, and column 1 stretches to fill the rest of the width.
  m_grid->horizontalHeader()->resizeSection(0, 24);
  m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  // The grid's context menu.
  QAction* top = named(new QAction(m_grid), "MenuItem1");
  QAction* end = named(new QAction(m_grid), "MenuItem2");
  QAction* remove = named(new QAction(m_grid), "MenuItem3");
  remove->setShortcut(QKeySequence::Delete);
  // WidgetShortcut limits Delete to the grid while it has focus, so the key still works normally
  // in other controls.
  remove->setShortcutContext(Qt::WidgetShortcut);
  m_grid->addActions({top, end, remove});
  connect(top, &QAction::triggered, this, [this] { moveSelectionToTop(); });
  connect(end, &QAction::triggered, this, [this] { moveSelectionToEnd(); });
  connect(remove, &QAction::triggered, this, [this] { deleteSelection(); });
  return m_grid;
}

QGroupBox* QueueManagerDialog::buildLegend() {
  auto* legend = named(new QGroupBox(this), "XPGroupBox2");
  auto* legendLayout = new QGridLayout(legend);
  int line = 0;
  for (const LegendLine& l : kLegend) {
    auto* picture = new QLabel(legend);
    // For example, picture 3 gives Image3, placed beside Label4.
    picture->setObjectName(QString("Image%1").arg(l.picture));
    picture->setPixmap(statusIcon(l.picture).pixmap(16, 16));
    auto* label = named(new QLabel(legend), l.name);
    legendLayout->addWidget(picture, line, 0);
    legendLayout->addWidget(label, line, 1);
    // Downloaded entries are never listed: their line is not shown.
    if (l.picture == 0) {
      picture->hide();
      label->hide();
    }
    ++line;
  }
  return legend;
}

QGroupBox* QueueManagerDialog::buildStatisticsBox() {
  auto* statistics = named(new QGroupBox(this), "XPGroupBox1");
  auto* statisticsLayout = new QVBoxLayout(statistics);
  // Eight labels in kStatisticNames order; they get their text in refreshStatistics.
  for (int i = 0; i < 8; ++i) {
    m_statistics[i] = named(new QLabel(statistics), kStatisticNames[i]);
    statisticsLayout->addWidget(m_statistics[i]);
  }
  return statistics;
}

QHBoxLayout* QueueManagerDialog::buildButtons() {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = named(new QPushButton(this), "Button2");
  // Makes Enter act as Ok.
  ok->setDefault(true);
  auto* cancel = named(new QPushButton(this), "Button3");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  // Ok goes through acceptEdits, with its write guard and save, instead of straight to accept.
  connect(ok, &QPushButton::clicked, this, [this] { acceptEdits(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return buttons;
}

QueueManagerDialog::~QueueManagerDialog() = default;

void QueueManagerDialog::applyCaptions() {
  using dialogs::captionText;
  auto caption = [this](int entry, const char* design) { return captionText(m_context, kSection, entry, design); };
  setWindowTitle(caption(0, "Диспетчер очереди"));
  findChild<QMenu*>("N1")->setTitle(caption(2, "Редактировать"));
  findChild<QAction*>("N7")->setText(caption(5, "Копировать"));
  findChild<QAction*>("N9")->setText(caption(7, "Выделить все"));
  findChild<QAction*>("N3")->setText(caption(8, "Интертировать выделение"));
  findChild<QAction*>("MenuItem1")->setText(caption(31, "В начало списка"));
  findChild<QAction*>("MenuItem2")->setText(caption(32, "В конец списка"));
  findChild<QAction*>("MenuItem3")->setText(caption(33, "Удалить выбранное"));
  // The address header is the model's own text, so the caption is handed to the model rather than
  // to the view.
  m_model->setAddressHeader(caption(9, "Адрес"));
  findChild<QPushButton*>("Button3")->setText(caption(12, "Отмена"));
  findChild<QPushButton*>("Button2")->setText(caption(13, "Ok"));
  findChild<QGroupBox*>("XPGroupBox2")->setTitle(caption(14, "Легенда"));
  for (const LegendLine& l : kLegend) findChild<QLabel*>(l.name)->setText(caption(l.entry, l.design));
  findChild<QGroupBox*>("XPGroupBox1")->setTitle(caption(22, "Статистика"));
  // Gives the statistics labels their captions and numbers as soon as the window is built.
  refreshStatistics();
}

void QueueManagerDialog::load(const std::function<bool(std::string_view)>& listed,
                              const std::function<void(int)>& progress) {
  // The filter and the progress callback go straight to the model; the counts are refreshed once
  // it has loaded.
  m_model->load(listed, progress);
  refreshStatistics();
}

void QueueManagerDialog::refreshStatistics() {
  const QueueCounts c = m_model->counts();
  const int values[8] = {c.found, c.downloaded, c.waiting, c.fetching, c.failed, c.refused, c.timedOut, c.stopped};
  for (int i = 0; i < 8; ++i)
    m_statistics[i]->setText(dialogs::captionText(m_context, kSection, kStatisticEntries[i], "") + " " +
                             QString::number(values[i]));
}

// Rows are gathered range by range. Because selection works by whole rows, a row repeats only
// across ranges, so sorting and removing duplicates gives distinct rows in ascending order. For
// example, ranges 5..7 and 6..8 give 5, 6, 7, 8.
std::vector<int> QueueManagerDialog::selectedRows() const {
  std::vector<int> rows;
  const QItemSelection selection = m_grid->selectionModel()->selection();
  for (const QItemSelectionRange& range : selection)
    for (int r = range.top(); r <= range.bottom(); ++r) rows.push_back(r);
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  return rows;
}

void QueueManagerDialog::copySelection() {
  // The model's copy text is converted with the interface language before it goes to the
  // clipboard.
  QApplication::clipboard()->setText(displayText(m_model->copyText(selectedRows()), m_context.languageName));
}

void QueueManagerDialog::selectAllRows() { m_grid->selectAll(); }

// Marks the selected rows, then selects each run of unselected rows as one range, replacing the
// old selection. For example, with 6 rows and rows 1 and 2 selected, the new selection is 0..0 and
// 3..5.
void QueueManagerDialog::invertSelection() {
  const int count = m_model->rowCount();
  std::vector<char> chosen(static_cast<std::size_t>(count), 0);
  for (int r : selectedRows()) chosen[static_cast<std::size_t>(r)] = 1;
  QItemSelection inverted;
  const int lastColumn = m_model->columnCount() - 1;
  // Each pass either steps over one selected row or jumps past a whole unselected run.
  for (int r = 0; r < count;) {
    if (chosen[static_cast<std::size_t>(r)]) {
      ++r;
      continue;
    }
    int last = r;
    while (last + 1 < count && !chosen[static_cast<std::size_t>(last + 1)]) ++last;
    inverted.select(m_model->index(r, 0), m_model->index(last, lastColumn));
    r = last + 1;
  }
  m_grid->selectionModel()->select(inverted, QItemSelectionModel::ClearAndSelect);
}

void QueueManagerDialog::selectRowRange(int first, int last) {
  // With no rows selected, the move methods pass an empty range such as 0..-1, and nothing is
  // selected.
  if (first > last) return;
  m_grid->selectionModel()->select(
      QItemSelection(m_model->index(first, 0), m_model->index(last, m_model->columnCount() - 1)),
      QItemSelectionModel::ClearAndSelect);
}

void QueueManagerDialog::moveSelectionToTop() {
  std::vector<int> rows = selectedRows();
  m_model->moveToTop(rows);
  // The moved rows stay selected in their new place.
  selectRowRange(0, static_cast<int>(rows.size()) - 1);
  m_grid->scrollToTop();
}

void QueueManagerDialog::moveSelectionToEnd() {
  std::vector<int> rows = selectedRows();
  m_model->moveToEnd(rows);
  const int count = m_model->rowCount();
  // After the move, the moved rows are the last ones in the list. For example, with 10 rows and 3
  // moved, rows 7..9 stay selected.
  selectRowRange(count - static_cast<int>(rows.size()), count - 1);
  m_grid->scrollToBottom();
}

void QueueManagerDialog::deleteSelection() {
  // Removing rows changes the counts, so the statistics are recounted.
  m_model->removeRows(selectedRows());
  refreshStatistics();
}

void QueueManagerDialog::acceptEdits() {
  // The guard set by openQueueManager refuses while a crawl runs. Nothing is then written, and the
  // dialog stays open.
  if (m_mayWrite && !m_mayWrite()) return;
  // The model's edits reach the queue before it is saved, so the crawl state file holds them.
  m_model->writeBack();
  Status saved = project::WriteCrawlState(m_crawlStatePath, m_queue, true, &m_ui);
  m_queue.dropEmptyEntries();
  // The edits stand in memory either way; a failed save is shown, and the save command
  // can write them later.
  if (!saved) m_ui.showMessage(MessageKind::Error, saved.error().describe(), MessageButtons::Ok);
  accept();
}

}  // namespace korvex::shell
