#include "project/crawl_state_saver.h"

#include "project/crawl_state.h"

namespace korvex::project {

CrawlStateSaver::CrawlStateSaver(model::UrlQueue& queue, UserInterface& ui) : m_queue(queue), m_ui(ui) {}

CrawlStateSaver::~CrawlStateSaver() { waitForSave(); }

bool CrawlStateSaver::startAutomaticSave(const std::string& path, const SaveTexts& texts,
                                         std::function<bool()> runIsActive) {
  {
    std::lock_guard guard(m_stateMutex);
    if (m_running) return false;
    m_running = true;
  }
  if (m_thread.joinable()) m_thread.join();  // a finished earlier save
  m_ui.setStatusPanel(1, texts.saving);
  m_thread = std::thread([this, path, texts, runIsActive = std::move(runIsActive)] {
    Status result;
    {
      std::lock_guard writing(m_writeMutex);
      result = WriteCrawlState(path, m_queue, true);
    }
    {
      std::lock_guard guard(m_stateMutex);
      m_lastResult = result;
      m_running = false;
    }
    // The posted task must not touch the saver, which may be gone when it runs.
    UserInterface* ui = &m_ui;
    // A save that failed is said as such, never as saved; the previous file stays.
    std::string failure = result.ok() ? std::string() : texts.failed + " " + result.error().describe();
    ui->postToInterfaceThread([ui, texts, runIsActive, failure] {
      if (!failure.empty()) {
        ui->setStatusPanel(1, failure);
        return;
      }
      ui->setStatusPanel(1, texts.saved);
      if (runIsActive && runIsActive()) ui->setStatusPanel(1, texts.running);
    });
  });
  return true;
}

Status CrawlStateSaver::writeExclusively(const std::function<Status()>& write) {
  std::lock_guard writing(m_writeMutex);
  return write();
}

void CrawlStateSaver::waitForSave() {
  if (m_thread.joinable()) m_thread.join();
}

Status CrawlStateSaver::lastBackgroundResult() const {
  std::lock_guard guard(m_stateMutex);
  return m_lastResult;
}

}  // namespace korvex::project
