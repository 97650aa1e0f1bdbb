// The main window's re-encoding command: TForm16 picks the code pages, then the pages of
// a chosen project are converted on a thread of their own (`Decode_pages`), with their
// progress in the status bar.
#include <QFileDialog>

#include <memory>

#include "analysis/page_type_list.h"
#include "common/language_texts.h"
#include "mirror/code_page_converter.h"
#include "mirror/code_page_table.h"
#include "mirror/page_recoder.h"
#include "shell/ui/background_work.h"
#include "shell/ui/display_text.h"
#include "shell/ui/main_window.h"
#include "shell/ui/recode_dialog.h"

namespace korvex::shell {
namespace {

// Passed to startBackgroundWork as the first argument for the recoding work.
constexpr int kRecodingStatus = 145;

}  // namespace

void MainWindow::reencodePages(const QString& namedProject) {
  if (refusedWhileWorking()) return;
  // The code page table is loaded on every call; a load error is shown and nothing else happens.
  const std::string tablePath = m_context.paths.dataDir + "/Data/" + std::string(mirror::kCodePageFileName);
  auto table = mirror::CodePageTable::load(tablePath);
  if (!table) {
    m_ui->showMessage(MessageKind::Error, table.error().message, MessageButtons::Ok);
    return;
  }
  // The lists offer the table's pages as filtered by the installed code pages.
  RecodeDialog dialog(m_context, mirror::CodePageChoices(*table, mirror::InstalledCodePages()), this);
  if (dialog.exec() != QDialog::Accepted) return;
  auto source = mirror::CodePageOfChoice(*table, dialog.source());
  auto target = mirror::CodePageOfChoice(*table, dialog.target());
  // When a choice has no code page, the message names the target if the source resolved, otherwise
  // the source, even if both failed.
  if (!source || !target) {
    m_ui->showMessage(
        MessageKind::Error,
        m_context.language.entry(texts::kThisCodePageCannotBeUsed) + (source ? dialog.target() : dialog.source()),
        MessageButtons::Ok);
    return;
  }
  Decode_pages(*source, *target, namedProject);
}

void MainWindow::Decode_pages(int source, int target, const QString& namedProject) {
  // Checked here as well, so calls that come straight to this method are refused the same way.
  if (refusedWhileWorking()) return;
  QString chosen = namedProject;
  if (chosen.isEmpty()) {
    chosen = QFileDialog::getOpenFileName(this, text(texts::kChooseTheProjectWhoseDocumentsYou),
                                          QString::fromStdString(m_project.projectFolder),
                                          text(texts::kKorvexProjects) + " (*.kxp)");
    if (chosen.isEmpty()) return;
  }
  auto pageTypes = analysis::PageTypeList::load(m_context.paths.dataDir + "/Data/parser.db");
  if (!pageTypes) {
    m_ui->showMessage(MessageKind::Error, pageTypes.error().describe(), MessageButtons::Ok);
    return;
  }
  // The work list comes from the project file and the page type list text; an error in either is
  // shown before any thread starts.
  auto work = mirror::CollectRecodeWorkList(coreText(chosen), pageTypes->text());
  if (!work) {
    m_ui->showMessage(MessageKind::Error, work.error().describe(), MessageButtons::Ok);
    return;
  }
  // Shared by the worker, which stores a failure into it, and the completion callback, which reads
  // it.
  auto failure = std::make_shared<Status>();
  startBackgroundWork(
      kRecodingStatus,
      [failure, pages = std::move(*work), source, target](const BackgroundWork::Progress& progress,
                                                          const std::atomic<bool>& cancelled) {
        // The converter is opened on the worker thread, so its failure is also reported through
        // `failure`.
        auto converter = mirror::CodePageConverter::open(source, target);
        if (!converter) {
          *failure = converter.error();
          return;
        }
        // The first error ends the work; the pages converted before stay converted.
        for (std::size_t k = 0; k < pages.size() && !cancelled; ++k) {
          if (Status done = mirror::RecodePageFile(pages[k], *converter); !done) {
            *failure = done;
            return;
          }
          // Four pages report 25, 50, 75 and 100; an empty list runs no step, so nothing divides
          // by zero.
          progress(static_cast<int>((k + 1) * 100 / pages.size()));
        }
      },
      [this, failure] {
        // A Status that tests false, as a failed step's does, has its error shown.
        if (!*failure) m_ui->showMessage(MessageKind::Error, failure->error().describe(), MessageButtons::Ok);
      },
      true);
}

}  // namespace korvex::shell
