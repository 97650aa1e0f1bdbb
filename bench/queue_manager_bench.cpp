// The queue manager on a queue of 1,000,000 waiting entries: the time to open the window
// (list the queue and show it), scroll to the end, select all, and delete half of the
// rows (a contiguous half, and every second row), and OK writing the rest back and saving
// the crawl state, each step timed on its own, three rounds. The listing here takes
// every entry (no project filters). Run offscreen: QT_QPA_PLATFORM=offscreen build/bin/queue_manager_bench
#include <QApplication>
#include <QDir>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "model/url_queue.h"
#include "shell/ui/program_context.h"
#include "shell/ui/queue_manager_dialog.h"
#include "shell/ui/queue_table_model.h"

namespace {

using Clock = std::chrono::steady_clock;

// A user interface that shows nothing: the dialog only reports a failed save through it.
class SilentInterface : public korvex::UserInterface {
 public:
  void setStatusPanel(int, const std::string&) override {}
  void setProgress(int) override {}
  void setCaption(const std::string&) override {}
  void setStreamCell(int, korvex::StreamColumn, const std::string&) override {}
  void setStreamProgress(int, int) override {}
  void addDownloadedFile(const std::string&, const std::string&, std::int64_t) override {}
  void clearDownloadedFiles() override {}
  korvex::MessageAnswer showMessage(korvex::MessageKind, const std::string&, korvex::MessageButtons) override {
    return korvex::MessageAnswer::Ok;
  }
  void processPendingMessages() override {}
  void postToInterfaceThread(std::function<void()> task) override { task(); }
  void setDispatcherTimer(bool) override {}
};

double milliseconds(const std::function<void()>& step) {
  const auto begin = Clock::now();
  step();
  QApplication::processEvents();  // the repaint the step caused
  return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  constexpr int kEntries = 1'000'000;
  korvex::model::UrlQueue queue;
  korvex::settings::ProgramPaths paths;
  korvex::shell::ProgramContext context(paths, "/nonexistent/key");
  context.languageName = "english";
  SilentInterface ui;

  const char* steps[] = {"open (list + show)",       "scroll to the end",       "select all",
                         "delete half (contiguous)", "delete every second row", "OK (write back + save)"};
  std::vector<std::vector<double>> times(std::size(steps));
  for (int round = 0; round < 3; ++round) {
    queue.reset();
    queue.reserve(kEntries);
    for (int i = 0; i < kEntries; ++i)
      queue.appendRaw("http://bench.example/section" + std::to_string(i % 97) + "/page" + std::to_string(i) + ".htm",
                      '.');
    const std::string statePath = QDir::temp().filePath("korvex_queue_manager_bench.dat").toStdString();
    korvex::shell::QueueManagerDialog dialog(context, ui, queue, statePath);
    QTableView* grid = dialog.grid();
    auto& model = dialog.tableModel();
    times[0].push_back(milliseconds([&] {
      dialog.load({});
      dialog.show();
    }));
    times[1].push_back(milliseconds([&] { grid->scrollToBottom(); }));
    times[2].push_back(milliseconds([&] { dialog.selectAllRows(); }));
    times[3].push_back(milliseconds([&] {
      grid->selectionModel()->select(QItemSelection(model.index(0, 0), model.index(kEntries / 2 - 1, 1)),
                                     QItemSelectionModel::ClearAndSelect);
      dialog.deleteSelection();
    }));
    // Every second of the remaining rows, selected as the invert command selects.
    times[4].push_back(milliseconds([&] {
      std::vector<int> rows;
      for (int r = 0; r < model.rowCount(); r += 2) rows.push_back(r);
      model.removeRows(rows);
    }));
    times[5].push_back(milliseconds([&] { dialog.acceptEdits(); }));
    std::remove(statePath.c_str());
    if (queue.count() != kEntries / 4) std::fprintf(stderr, "unexpected queue size %d\n", queue.count());
  }
  std::printf("queue manager, %d entries (best of 3 rounds / worst)\n", kEntries);
  for (std::size_t s = 0; s < std::size(steps); ++s) {
    auto [low, high] = std::minmax_element(times[s].begin(), times[s].end());
    std::printf("  %-26s %8.1f ms  %8.1f ms\n", steps[s], *low, *high);
  }
  return 0;
}
