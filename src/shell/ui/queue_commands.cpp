// The main window's queue manager command: lists the open project's queue through its
// filters into TForm4, with the listing's progress in the status bar.
#include <QCoreApplication>
#include <QEventLoop>

#include "analysis/page_type_list.h"
#include "common/language_texts.h"
#include "crawl/crawl_filters.h"
#include "shell/ui/main_window.h"
#include "shell/ui/queue_manager_dialog.h"

namespace korvex::shell {
namespace {

constexpr int kRunningWarning = 75;

}  // namespace

void MainWindow::openQueueManager() {
  if (m_project.projectState != project::kStateNew && m_project.projectState != project::kStateOpen) {
    m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kNoProjectIsOpenPleaseOpen),
                      MessageButtons::Ok);
    return;
  }
  // The crawl's workers change the queue's marks: the list is edited only between runs.
  if (refusedWhileCrawling(kRunningWarning)) return;
  auto pageTypes = analysis::PageTypeList::load(m_context.paths.dataDir + "/Data/parser.db");
  if (!pageTypes) {
    m_ui->showMessage(MessageKind::Error, pageTypes.error().describe(), MessageButtons::Ok);
    return;
  }
  crawl::CrawlFilters filters(m_project, m_queue, *pageTypes);
  (void)filters.LoadFileTypeTable();
  (void)filters.reloadOnlyFromSite();

  QueueManagerDialog dialog(m_context, *m_ui, m_queue, m_project.crawlStatePath(), this);
  dialog.setWriteGuard([this] { return !refusedWhileCrawling(kRunningWarning); });
  const QString previous = statusPanelText(1);
  setStatusPanelText(1, text(texts::kLoadingPleaseWait));
  dialog.load([&filters](std::string_view address) { return filters.mayDispatch(address); },
              [this](int percent) {
                setStatusProgress(percent);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
              });
  setStatusProgress(-1);
  setStatusPanelText(1, previous);
  if (dialog.exec() == QDialog::Accepted) refreshCommandStates();
}

}  // namespace korvex::shell
