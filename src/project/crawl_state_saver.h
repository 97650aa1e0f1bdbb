// The automatic save of the crawl state on its own thread, and the one-writer-at-a-time
// rule shared by every writer of the state file (stop, completion, queue manager, open).
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "common/result.h"
#include "common/user_interface.h"
#include "model/url_queue.h"

namespace korvex::project {

struct SaveTexts {
  std::string saving;   // shown when the save begins
  std::string saved;    // shown when it has ended
  std::string running;  // shown after that while a run is still active
  std::string failed;   // shown, followed by the reason, when the save could not be written
};

class CrawlStateSaver {
 public:
  // `ui` receives the panel texts through postToInterfaceThread.
  CrawlStateSaver(model::UrlQueue& queue, UserInterface& ui);
  ~CrawlStateSaver();  // waits for a save in progress

  // Interface thread: starts a background save of `path` with duplicate removal. When the
  // previous background save is still writing, this one is skipped (returns false): the
  // next save falls due soon enough, and two saves must never write the file at once.
  bool startAutomaticSave(const std::string& path, const SaveTexts& texts,
                          std::function<bool()> runIsActive);

  // Any writer of the state file runs its write through here: it waits for a background
  // save in progress, then writes alone.
  Status writeExclusively(const std::function<Status()>& write);

  // Waits until no background save is running.
  void waitForSave();
  // The result of the last background save (success until one fails).
  Status lastBackgroundResult() const;

 private:
  model::UrlQueue& m_queue;
  UserInterface& m_ui;
  std::mutex m_writeMutex;  // held by whoever writes the state file
  mutable std::mutex m_stateMutex;
  std::thread m_thread;
  bool m_running = false;
  Status m_lastResult;
};

}  // namespace korvex::project
