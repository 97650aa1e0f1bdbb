// A user interface that records what the core shows and answers questions from a script.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "common/user_interface.h"

namespace korvex::test {

class RecordingUserInterface : public UserInterface {
 public:
  struct Message {
    MessageKind kind;
    std::string text;
    MessageButtons buttons;
  };
  struct DownloadedFile {
    std::string address;
    std::string localPath;
    std::int64_t size;
  };

  void setStatusPanel(int panel, const std::string& text) override;
  void setProgress(int percent) override;
  void setCaption(const std::string& caption) override;
  void setStreamCell(int slot, StreamColumn column, const std::string& text) override;
  void setStreamProgress(int slot, int percent) override;
  void addDownloadedFile(const std::string& address, const std::string& localPath, std::int64_t size) override;
  void clearDownloadedFiles() override;
  MessageAnswer showMessage(MessageKind kind, const std::string& text, MessageButtons buttons) override;
  void processPendingMessages() override;
  // Queued until runPostedTasks(), as an event loop would.
  void postToInterfaceThread(std::function<void()> task) override;
  void setDispatcherTimer(bool enabled) override;

  // Runs the posted tasks in order; returns how many ran.
  int runPostedTasks();

  std::string panel(int index) const;
  std::vector<std::string> panelHistory(int index) const;
  std::vector<Message> messages() const;
  std::vector<DownloadedFile> downloadedFiles() const;
  std::string caption() const;
  std::vector<int> progressHistory() const;
  bool dispatcherTimer() const;
  std::string streamCell(int slot, StreamColumn column) const;
  int streamProgress(int slot) const;

  // Called by processPendingMessages, as the front end's event loop would run a click.
  void onPendingMessages(std::function<void()> hook);

  // Answers given to the next questions, in order; then the default (Ok / No).
  void queueAnswers(std::vector<MessageAnswer> answers);

 private:
  mutable std::mutex m_mutex;
  std::map<int, std::vector<std::string>> m_panels;
  std::vector<int> m_progress;
  std::string m_caption;
  std::map<std::pair<int, int>, std::string> m_cells;
  std::map<int, int> m_streamProgress;
  std::vector<DownloadedFile> m_files;
  std::vector<Message> m_messages;
  std::deque<MessageAnswer> m_answers;
  std::deque<std::function<void()>> m_posted;
  bool m_timer = false;
  std::function<void()> m_pendingHook;
};

}  // namespace korvex::test
