// The main window's scheduler command (task link XPHoverLabel9, menu item N32, F7).
#include "common/language_texts.h"
#include "shell/ui/main_window.h"
#include "shell/ui/scheduler_dialog.h"
#include "shell/ui/window_scheduler.h"

namespace korvex::shell {
namespace {

constexpr int kRunningWarning = 80;

}  // namespace

void MainWindow::openScheduler() {
  // A running crawl refuses with the kRunningWarning text.
  if (refusedWhileCrawling(kRunningWarning)) return;
  if (m_project.projectPath.empty()) {
    m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kNoProjectIsOpenPleaseOpen), MessageButtons::Ok);
    return;
  }
  scheduler::Scheduler& core = m_scheduler->core();
  // prepareDialog runs before dialogFields is read, so the dialog is filled from prepared values.
  // The date starts at the scheduler clock's now, and on OK the fields are saved into the project
  // file, with an error shown.
  core.prepareDialog();
  SchedulerDialog dialog(m_context, core.dialogFields(), m_scheduler->clock().now(), this);
  if (dialog.exec() != QDialog::Accepted) return;
  Status saved = m_scheduler->save(m_project.projectPath, dialog.fields());
  if (!saved) m_ui->showMessage(MessageKind::Error, saved.error().describe(), MessageButtons::Ok);
}

}  // namespace korvex::shell
