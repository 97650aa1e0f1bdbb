// TForm4, the queue manager: the open project's entries that are not yet downloaded,
// with their status pictures, a legend and statistics; rows can be copied, selected,
// moved to the top or the end and deleted, and OK writes the edited list back into the
// queue and saves the crawl state.
#pragma once

#include <QDialog>

#include <functional>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/user_interface.h"
#include "model/url_queue.h"
#include "shell/ui/program_context.h"

class QGroupBox;
class QHBoxLayout;
class QLabel;
class QMenuBar;
class QTableView;

namespace korvex::shell {

class QueueTableModel;

class QueueManagerDialog : public QDialog {
  Q_OBJECT
 public:
  // `queue` and `context` outlive the dialog; `crawlStatePath` is where OK saves.
  QueueManagerDialog(const ProgramContext& context, UserInterface& ui, model::UrlQueue& queue,
                     std::string crawlStatePath, QWidget* parent = nullptr);
  ~QueueManagerDialog() override;

  // Lists the queue (see QueueTableModel::load) and fills the statistics.
  void load(const std::function<bool(std::string_view address)>& listed,
            const std::function<void(int percent)>& progress = {});

  QueueTableModel& tableModel() { return *m_model; }
  QTableView* grid() const { return m_grid; }
  // The selected rows, ascending.
  std::vector<int> selectedRows() const;

  // The commands of the menus and buttons.
  void copySelection();
  void selectAllRows();
  void invertSelection();
  void moveSelectionToTop();
  void moveSelectionToEnd();
  void deleteSelection();
  // OK: writes the rows back, saves the crawl state without duplicates and leaves the
  // queue holding the written entries only, then closes. A failed save is shown.
  void acceptEdits();
  // Asked by OK before anything is written; false keeps the window open and the queue
  // as it is (the window refuses while a crawl, started by the scheduler meanwhile, runs).
  void setWriteGuard(std::function<bool()> mayWrite) { m_mayWrite = std::move(mayWrite); }

 private:
  // The window from the top: the Edit menu, the grid with its context menu, the
  // legend and statistics boxes, Ok and Cancel. Each builder wires its controls.
  QMenuBar* buildEditMenu();
  QTableView* buildGrid();
  QGroupBox* buildLegend();
  QGroupBox* buildStatisticsBox();
  QHBoxLayout* buildButtons();
  void applyCaptions();
  void refreshStatistics();
  void selectRowRange(int first, int last);

  const ProgramContext& m_context;
  UserInterface& m_ui;
  model::UrlQueue& m_queue;
  std::string m_crawlStatePath;
  QueueTableModel* m_model = nullptr;
  QTableView* m_grid = nullptr;
  QLabel* m_statistics[8] = {};
  std::function<bool()> m_mayWrite;
};

}  // namespace korvex::shell
