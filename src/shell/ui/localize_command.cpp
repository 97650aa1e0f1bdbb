// The main window's "Run localisation" (N44): the open site project's stored pages are
// made to link to each other, on a thread of its own; what the localisation shows is
// handed to the interface thread.
#include <memory>

#include "analysis/page_type_list.h"
#include "common/language_texts.h"
#include "mirror/mirror_localizer.h"
#include "shell/ui/background_work.h"
#include "shell/ui/main_window.h"

namespace korvex::shell {
namespace {

constexpr int kRunningWarning = 75;

// The window's interface seen from the work's thread: view changes are posted to the
// interface thread; questions are not asked there (the localisation asks none once the
// project was checked) and get their default answer.
class PostingInterface : public UserInterface {
 public:
  explicit PostingInterface(UserInterface& target) : m_target(target) {}
  void setStatusPanel(int panel, const std::string& text) override {
    m_target.postToInterfaceThread([&target = m_target, panel, text] { target.setStatusPanel(panel, text); });
  }
  void setProgress(int percent) override {
    m_target.postToInterfaceThread([&target = m_target, percent] { target.setProgress(percent); });
  }
  void setCaption(const std::string&) override {}
  void setStreamCell(int, StreamColumn, const std::string&) override {}
  void setStreamProgress(int, int) override {}
  void addDownloadedFile(const std::string&, const std::string&, std::int64_t) override {}
  void clearDownloadedFiles() override {}
  MessageAnswer showMessage(MessageKind, const std::string&, MessageButtons buttons) override {
    return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok : MessageAnswer::No;
  }
  void processPendingMessages() override {}
  void postToInterfaceThread(std::function<void()> task) override { m_target.postToInterfaceThread(std::move(task)); }
  void setDispatcherTimer(bool) override {}

 private:
  UserInterface& m_target;
};

}  // namespace

void MainWindow::runLocalization() {
  if (refusedWithoutProject() || refusedWhileCrawling(kRunningWarning) || refusedWhileWorking()) return;
  if (!m_project.isSite()) {
    m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kSubscribeToNews),
                      MessageButtons::Ok);
    return;
  }
  auto pageTypes = analysis::PageTypeList::load(m_context.paths.dataDir + "/Data/parser.db");
  if (!pageTypes) {
    m_ui->showMessage(MessageKind::Error, pageTypes.error().describe(), MessageButtons::Ok);
    return;
  }
  // The work takes a copy of the settings; the queue guards itself.
  auto settings = std::make_shared<project::ProjectSettings>(m_project);
  auto posting = std::make_shared<PostingInterface>(*m_ui);
  startBackgroundWork(
      130,
      [this, settings, posting, types = pageTypes->text()](const BackgroundWork::Progress&, const std::atomic<bool>&) {
        (void)mirror::RunLocalizeCommand(*settings, m_queue, types, *posting, m_context.text());
      },
      [this] { setStatusPanelText(1, text(texts::kReady)); });
}

}  // namespace korvex::shell
