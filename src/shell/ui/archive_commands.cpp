// The main window's archive commands: the ZIP archive of the mirror, the project export,
// the CHM archive of a page and the list of found links. Their work runs on a thread of
// its own with its progress in the status bar and a Cancel button beside it; the result's
// folder is named in a message with a button that opens it, a cancelled piece of work is
// named as such in the status line.
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>

#include <memory>

#include "analysis/page_type_list.h"
#include "common/file_io.h"
#include "common/language_texts.h"
#include "export/chm_archive.h"
#include "export/found_links.h"
#include "export/project_export.h"
#include "export/zip_mirror.h"
#include "shell/ui/background_work.h"
#include "shell/ui/display_text.h"
#include "shell/ui/main_window.h"

namespace korvex::shell {
namespace {

// What a piece of work hands back to the interface thread.
template <typename T>
struct Outcome {
  // Written on the work's thread and read only in onDone, which runs after that thread has
  // finished.
  std::optional<Result<T>> result;
};

// The core's stop check over the background work's flag (which outlives the work).
StopCheck stopOn(const std::atomic<bool>& cancelled) {
  return [&cancelled] { return cancelled.load(); };
}

}  // namespace

// The opener takes folders and, for "Browse the copy", the start page: both are opened
// with the desktop's own application for them.
void MainWindow::setFolderOpener(std::function<void(const QString&)> opener) { m_folderOpener = std::move(opener); }

void MainWindow::openFolder(const QString& folder) {
  if (m_folderOpener)
    m_folderOpener(folder);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void MainWindow::showResultFolder(const std::string& message, const QString& folder) {
  // With answers coming without boxes, the message goes through m_ui with OK only, so the folder
  // is never offered or opened.
  if (m_ui->answersWithoutBoxes()) {
    m_ui->showMessage(MessageKind::Information, message, MessageButtons::Ok);
    return;
  }
  QMessageBox box(QMessageBox::Information, windowTitle(), displayText(message, m_context.languageName),
                  QMessageBox::Ok, this);
  QPushButton* open = box.addButton(text(texts::kOpenFolder), QMessageBox::ActionRole);
  open->setObjectName("openFolderButton");
  box.exec();
  // clickedButton tells which button closed the box; the folder opens only when it was this one.
  if (box.clickedButton() == open) openFolder(folder);
}

void MainWindow::addCompletionButtons(QMessageBox& box, const std::string& message) {
  // Buttons are added only to the exact download-finished message for the current project folder;
  // any other message, or an empty folder, leaves the box as it is.
  if (m_project.projectFolder.empty()) return;
  // Example: the finished caption, then "/p", then the full-stop entry must match the message
  // character for character.
  const std::string completed =
      m_context.language.entry(texts::kDownloadFinishedTheFilesAreIn) + m_project.projectFolder + m_context.language.entry(texts::kFullStop);
  if (message != completed) return;
  const QString folder = QString::fromStdString(m_project.projectFolder);
  QPushButton* open = box.addButton(text(texts::kOpenFolder), QMessageBox::ActionRole);
  open->setObjectName("openFolderButton");
  connect(open, &QPushButton::clicked, this, [this, folder] { openFolder(folder); });
  // The stored start page lies in the start site's host folder.
  const std::string host = exports::startHostFolder(m_project.startUrl, m_project.autoSub);
  // Example: project folder "/p" and host "example.com" give "/p/example.com/_start.htm"; Browse
  // the copy is offered only when the host is known and that file exists.
  const std::string startPage = m_project.projectFolder + "/" + host + "/_start.htm";
  if (host.empty() || !fileExists(startPage)) return;
  QPushButton* browse = box.addButton(text(texts::kBrowseTheCopy), QMessageBox::ActionRole);
  browse->setObjectName("browseCopyButton");
  // The start page goes through the same opener as folders.
  connect(browse, &QPushButton::clicked, this, [this, page = QString::fromStdString(startPage)] { openFolder(page); });
}

bool MainWindow::reportedCancelled(const Error& error) {
  // Returns true only for a cancelled error, after its text is put in status panel 1; callers then
  // show nothing more.
  if (error.code != ErrorCode::Cancelled) return false;
  // The user asked for it: said in the status line, not in a box to dismiss.
  setStatusPanelText(1, displayText(error.describe(), m_context.languageName));
  return true;
}

bool MainWindow::refusedWhileWorking() {
  // One piece of work at a time: a second command gets this warning instead of waiting for the
  // first.
  if (!m_work->busy()) return false;
  m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kAnotherArchiveExportOrConversionIs),
                    MessageButtons::Ok);
  return true;
}

bool MainWindow::refusedWithoutProject() {
  // Commands needing a project run only while its state is new or open.
  if (m_project.projectState == project::kStateNew || m_project.projectState == project::kStateOpen) return false;
  m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kNoProjectIsOpenPleaseOpen),
                    MessageButtons::Ok);
  return true;
}

void MainWindow::startBackgroundWork(int statusEntry,
                                     std::function<void(const std::function<void(int)>&, const std::atomic<bool>&)> job,
                                     std::function<void()> onDone, bool cancellable) {
  // The current status text is saved here and restored when the work ends.
  const QString previous = statusPanelText(1);
  setStatusPanelText(1, text(statusEntry));
  setStatusProgress(0);
  // Work that checks for a stop between its steps gets a button beside the bar.
  auto* cancel = statusBar()->findChild<QToolButton*>("cancelWorkButton");
  if (!cancel) {
    cancel = new QToolButton(statusBar());
    cancel->setObjectName("cancelWorkButton");
    statusBar()->addPermanentWidget(cancel);
    connect(cancel, &QToolButton::clicked, this, [this] { m_work->cancel(); });
  }
  // The caption is set on each start so it follows the current language; the button is shown only
  // for cancellable work.
  cancel->setText(text(texts::kCancelInFormMain));
  cancel->setVisible(cancellable);
  // At the end the button hides, the progress is set to -1 and the saved status text returns, in
  // that order, before onDone runs.
  m_work->start(
      std::move(job), [this](int percent) { setStatusProgress(percent); },
      [this, previous, cancel, onDone = std::move(onDone)] {
        cancel->hide();
        setStatusProgress(-1);
        setStatusPanelText(1, previous);
        onDone();
      });
}

template <typename T>
void MainWindow::runResultWork(int statusEntry,
                               std::function<Result<T>(const std::function<void(int)>&, StopCheck)> work,
                               std::function<void(const T&)> onValue, bool cancellable,
                               std::function<std::string(const Error&)> describe) {
  // Both closures hold the shared outcome, so the result passes from the work's thread to onDone.
  auto outcome = std::make_shared<Outcome<T>>();
  startBackgroundWork(
      statusEntry,
      [outcome, work = std::move(work)](const BackgroundWork::Progress& progress, const std::atomic<bool>& cancelled) {
        // This runs on the work's thread; only the captured outcome is written there.
        outcome->result = work(progress, stopOn(cancelled));
      },
      [this, outcome, onValue = std::move(onValue), describe = std::move(describe)] {
        const Result<T>& result = *outcome->result;
        // A cancellation shows only in the status line; any other error goes to a box, worded by
        // describe when one is given.
        if (!result && reportedCancelled(result.error())) return;
        if (!result) {
          m_ui->showMessage(MessageKind::Error, describe ? describe(result.error()) : result.error().describe(),
                            MessageButtons::Ok);
          return;
        }
        // onValue runs only for a successful result.
        onValue(*result);
      },
      cancellable);
}

void MainWindow::zipMirror() {
  if (refusedWithoutProject() || refusedWhileWorking()) return;
  // The job captures this path and the on-disk list as copies taken on the interface thread.
  const std::string projectPath = m_project.projectPath;
  // The question is asked here, before the work begins; the work then replaces the archive.
  if (fileExists(exports::zipArchivePath(projectPath)) &&
      m_ui->showMessage(MessageKind::Confirmation,
                        exports::zipReplaceQuestion(m_context.text(), m_project.projectFolder),
                        MessageButtons::YesNo) != MessageAnswer::Yes)
    return;
  runResultWork<exports::ZipMirrorOutcome>(
      169,
      [projectPath, onDisk = m_queue.onDiskList()](const std::function<void(int)>& progress, StopCheck stop) {
        return exports::zipMirror(
            projectPath, onDisk, [](const std::string&) { return true; }, progress, std::move(stop));
      },
      [this](const exports::ZipMirrorOutcome& made) {
        const QString folder = QString::fromStdString(made.projectFolder);
        // With this setting on, the folder opens directly and no message is shown.
        if (m_context.settings.readFlag(settings::kOpenFolderWithZip))
          openFolder(folder);
        else
          showResultFolder(m_context.language.entry(texts::kTheZIPArchiveHasBeenCreated) + " " + made.projectFolder, folder);
      },
      true);
}

void MainWindow::exportProject() {
  if (refusedWithoutProject() || refusedWhileWorking()) return;
  if (m_ui->showMessage(MessageKind::Confirmation, m_context.language.entry(texts::kTheProjectWillBeCopiedTo),
                        MessageButtons::YesNo) != MessageAnswer::Yes)
    return;
  // The page-type list is loaded on the interface thread before the work starts; a load error ends
  // the export with an error box.
  auto pageTypes = analysis::PageTypeList::load(m_context.paths.dataDir + "/Data/parser.db");
  if (!pageTypes) {
    m_ui->showMessage(MessageKind::Error, pageTypes.error().describe(), MessageButtons::Ok);
    return;
  }
  exports::ExportRequest request;
  request.projectFolder = m_project.projectFolder;
  request.startUrl = m_project.startUrl;
  request.autoSub = m_project.autoSub;
  request.onDisk = m_queue.onDiskList();
  request.exportRoot = m_context.paths.exportDir;
  request.pageTypeList = pageTypes->text();
  runResultWork<exports::ExportOutcome>(
      222,
      [request = std::move(request)](const std::function<void(int)>& progress, StopCheck stop) mutable {
        // The closure is mutable because the request only gets its progress and stop callbacks
        // once the job runs on the work's thread.
        request.progress = progress;
        request.stop = std::move(stop);
        return exports::exportProject(request);
      },
      [this](const exports::ExportOutcome& exported) {
        if (!exported.copyFailure.empty())
          m_ui->showMessage(MessageKind::Error, "Some error occurs!\n" + exported.copyFailure, MessageButtons::Ok);
        // The message names the archive path, while its button opens the export folder.
        showResultFolder(exported.archivePath, QString::fromStdString(m_context.paths.exportDir));
      },
      true);
}

void MainWindow::makeChmArchive(const QString& namedPage) {
  if (refusedWhileWorking()) return;
  QString page = namedPage;
  // Without a named page the user picks one; cancelling that dialog ends the command.
  if (page.isEmpty()) {
    page = QFileDialog::getOpenFileName(this, text(texts::kChooseThePageForTheCHM),
                                        QString::fromStdString(m_project.lastFolder),
                                        text(texts::kHTMLPages) + " (*.html *.htm *.shtm *.shtml)");
    if (page.isEmpty()) return;
  }
  exports::ChmRequest request;
  request.pagePath = coreText(page);
  request.compilerPath = m_context.paths.dataDir + "/hhc";
  runResultWork<exports::ChmOutcome>(
      125,
      [request = std::move(request)](const std::function<void(int)>&, StopCheck stop) mutable {
        // The CHM job takes only the stop check; it is given no progress reporter.
        request.stop = std::move(stop);
        return exports::makeChmArchive(request);
      },
      [this](const exports::ChmOutcome& made) {
        std::string message = m_context.language.entry(texts::kTheCHMArchiveHasBeenCreated) + made.pageFolder;
        // When no archive was made, the result message still appears, with the failure text after
        // a blank line.
        if (!made.made) message += "\n\n" + made.failure;
        showResultFolder(message, QString::fromStdString(made.pageFolder));
      },
      true,
      [this](const Error& error) {
        // Without a compiler the message names the package that brings one.
        return error.code == ErrorCode::NotFound
                   ? m_context.language.entry(texts::kTheHelpCompilerWasNotFound) + "\n(chmcmd, fp-utils)"
                   : error.describe();
      });
}

void MainWindow::exportFoundLinks(const QString& namedProject) {
  if (refusedWhileWorking()) return;
  QString chosen = namedProject;
  if (chosen.isEmpty()) {
    chosen =
        QFileDialog::getOpenFileName(this, text(texts::kChooseTheProjectWhoseLinksYou),
                                     QString::fromStdString(m_context.settings.readText(settings::kPathToProjects)),
                                     text(texts::kKorvexProjects) + " (*.kxp)");
    if (chosen.isEmpty()) return;
  }
  runResultWork<std::string>(
      141,
      [path = coreText(chosen)](const std::function<void(int)>&, StopCheck) {
        return exports::exportFoundLinks(path);
      },
      [this](const std::string& written) {
        QString folder = QString::fromStdString(written);
        // The folder is the written path cut at its last '/', so "/p/links.txt" gives "/p".
        folder = folder.left(folder.lastIndexOf('/'));
        showResultFolder(m_context.language.entry(texts::kTheListOfFoundLinksHas) + " " + written, folder);
      },
      false);
}

}  // namespace korvex::shell
