// The main window's commands that create and configure projects: the creating
// dialogs, the new-project chooser, the options dialog, drag and drop of an
// address, and a clear message for the project commands whose windows come with
// later work.
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>

#include "common/language_texts.h"
#include "common/file_io.h"
#include "dialogs/known_links_dialog.h"
#include "dialogs/new_project_chooser.h"
#include "dialogs/new_site_dialog.h"
#include "dialogs/project_options_dialog.h"
#include "dialogs/project_wizard.h"
#include "shell/ui/display_text.h"
#include "shell/ui/main_window.h"
#include "shell/ui/window_scheduler.h"

namespace korvex::shell {
namespace {

// The language section that refusedWhileCrawling reads its warning entries from.
constexpr int kMainSection = 1;
constexpr int kRunningCreateWarning =
    82; // a project cannot be created during a crawl
constexpr int kRunningOptionsWarning = 73;  // the options cannot be changed during a crawl


} // namespace

// Commands are found by their controls' object names. Several can be reached both from a menu
// action and from a link button, and both connect to the same member, so the two behave the same.
void MainWindow::connectProjectCommands() {
  // Without this, dragEnterEvent and dropEvent below are never called for the window.
  setAcceptDrops(true);
  auto onAction = [this](const char *name, auto handler) {
    connect(findChild<QAction *>(name), &QAction::triggered, this, handler);
  };
  auto onLink = [this](const char *name, auto handler) {
    connect(findChild<QPushButton *>(name), &QPushButton::clicked, this,
            handler);
  };
  // The menu passes an empty address; only a drop supplies one.
  onAction("N14", [this] { openNewSiteProjectDialog({}); });
  onAction("N15", [this] { openKnownLinksProjectDialog(); });
  onAction("N16", [this] { openProjectWizard(); });
  onLink("XPHoverLabel1", [this] { showNewProjectChooser(); });
  onAction("N31", [this] { openProjectOptions(); });
  onLink("XPHoverLabel5", [this] { openProjectOptions(); });
  onLink("XPHoverLabel3", [this] { saveProject(); });
  onAction("N36", [this] { openQueueManager(); });
  onAction("N32", [this] { openScheduler(); });
  onLink("XPHoverLabel9", [this] { openScheduler(); });
  onAction("ZIP1", [this] { zipMirror(); });
  onLink("XPHoverLabel12", [this] { zipMirror(); });
  onAction("N30", [this] { exportProject(); });
  onLink("XPHoverLabel11", [this] { exportProject(); });
  onAction("CHM1", [this] { makeChmArchive(); });
  onLink("XPHoverLabel10", [this] { makeChmArchive(); });
  onAction("N33", [this] { exportFoundLinks(); });
  onLink("XPHoverLabel16", [this] { exportFoundLinks(); });
  onAction("N34", [this] { reencodePages(); });
  onLink("XPHoverLabel17", [this] { reencodePages(); });
  onAction("N44", [this] { runLocalization(); });
}

void MainWindow::showNotAvailableYet() {
  m_ui->showMessage(MessageKind::Information, m_context.language.entry(texts::kThisCommandIsNotAvailableYet),
                    MessageButtons::Ok);
}

// Returns true, and shows the warning, only while a crawl runs; every caller returns at once on
// true. For example, openProjectOptions passes 73, which shows entry 73 of section 1.
bool MainWindow::refusedWhileCrawling(int warningEntry) {
  if (!crawlRunning())
    return false;
  m_ui->showMessage(MessageKind::Warning,
                    m_context.language.entry(kMainSection, warningEntry),
                    MessageButtons::Ok);
  return true;
}

// The counter goes up whether or not the project then opens, and status panel 1 gets the created
// message only when openProject succeeds. The new-site dialog and the wizard pass section 3, entry
// 9; the known-links dialog passes section 5, entry 7.
void MainWindow::openCreatedProject(const QString &path, int section,
                                    int createdEntry) {
  m_projectCounter.increase();
  if (openProject(path))
    setStatusPanelText(
        1, displayText(m_context.language.entry(section, createdEntry),
                       m_context.languageName));
}

void MainWindow::openNewSiteProjectDialog(const QString &address) {
  if (refusedWhileCrawling(kRunningCreateWarning))
    return;
  // The new-site dialog is built once, parented to the window, and reused on later calls, while
  // the other dialogs are built afresh each time. prepare refills its address and default path on
  // every call.
  if (!m_newSiteDialog)
    m_newSiteDialog = new dialogs::NewSiteDialog(m_context, *m_ui,
                                                 m_project.lastFolder, this);
  m_newSiteDialog->prepare(
      address, QString::fromStdString(m_projectCounter.defaultProjectPath(
                   m_context.paths.downloadDir)));
  if (m_newSiteDialog->exec() == QDialog::Accepted)
    openCreatedProject(m_newSiteDialog->createdPath(), 3, 9);
}

void MainWindow::openKnownLinksProjectDialog() {
  if (refusedWhileCrawling(kRunningCreateWarning))
    return;
  dialogs::KnownLinksDialog dialog(m_context, *m_ui, m_project.lastFolder,
                                   this);
  dialog.prepare(QString::fromStdString(
      m_projectCounter.defaultProjectPath(m_context.paths.downloadDir)));
  if (dialog.exec() == QDialog::Accepted)
    openCreatedProject(dialog.createdPath(), 5, 7);
}

void MainWindow::openProjectWizard() {
  if (refusedWhileCrawling(kRunningCreateWarning))
    return;
  dialogs::ProjectWizard wizard(m_context, *m_ui, m_project.lastFolder, this);
  wizard.prepare(QString::fromStdString(
      m_projectCounter.defaultProjectPath(m_context.paths.downloadDir)));
  if (wizard.exec() != QDialog::Accepted)
    return;
  // The connection dialog comes after the new project has been handed to openProject, and only
  // when the wizard asked for it.
  openCreatedProject(wizard.createdPath(), 3, 9);
  if (wizard.connectionSettingsWanted())
    openConnectionDialog();
}

void MainWindow::showNewProjectChooser() {
  if (refusedWhileCrawling(kRunningCreateWarning))
    return;
  dialogs::NewProjectChooser chooser(m_context, this);
  // The chooser's exec result is not checked; only choice() decides. Each chosen branch runs the
  // crawl check again inside the method it calls.
  chooser.exec();
  switch (chooser.choice()) {
  case dialogs::NewProjectChoice::Site:
    openNewSiteProjectDialog({});
    break;
  case dialogs::NewProjectChoice::KnownLinks:
    openKnownLinksProjectDialog();
    break;
  case dialogs::NewProjectChoice::Wizard:
    openProjectWizard();
    break;
  case dialogs::NewProjectChoice::None:
    break;
  }
}

void MainWindow::openProjectOptions() {
  if (refusedWhileCrawling(kRunningOptionsWarning))
    return;
  // Options are offered only for a project in the new or open state; any other state gets the
  // no-project warning.
  if (m_project.projectState != project::kStateNew &&
      m_project.projectState != project::kStateOpen) {
    m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kNoProjectIsOpenPleaseOpen),
                      MessageButtons::Ok);
    return;
  }
  // An address that the required list adds counts as a file to fetch; the next
  // start counts the queue anew with the project's filters.
  dialogs::ProjectOptionsDialog dialog(
      m_context, *m_ui, m_project, m_queue,
      [](std::string_view) { return true; }, this);
  // When load fails the dialog is never shown, and the schedule check below is skipped.
  if (!dialog.load())
    return;
  // The exec result is ignored, so the schedule check runs after both Ok and Cancel.
  dialog.exec();
  // The dialog's reset removes the schedule file: the window's schedule goes with it.
  if (!fileExists(m_project.schedulePath()))
    m_scheduler->projectClosed();
}

// Only text drags are accepted; any other drag gets no proposed action, and Qt then delivers no
// drop for it.
void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
  if (event->mimeData()->hasText())
    event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
  if (!event->mimeData()->hasText())
    return;
  // Trimming removes the whitespace and line ends that dragged text may carry. Text made only of
  // whitespace becomes empty: the drop is still accepted, but no dialog opens.
  QString address = event->mimeData()->text().trimmed();
  event->acceptProposedAction();
  if (address.isEmpty())
    return;
  // The dialog is shown once the drop has ended, so the source is not kept
  // waiting.
  QTimer::singleShot(0, this,
                     [this, address] { openNewSiteProjectDialog(address); });
}

} // namespace korvex::shell
