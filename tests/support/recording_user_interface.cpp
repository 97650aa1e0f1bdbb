/*
 * Stands in for the front end in tests. Each setter stores what the core shows under one mutex, so
 * calls from worker threads and reads from the test do not interleave, and getters return copies
 * taken under the same lock. Status panels and overall progress keep their whole history, while
 * the caption, stream cells and stream progress keep only the last value. Questions are answered
 * from the queue that queueAnswers fills, then by a default that depends on the button set. Posted
 * tasks wait until the test calls runPostedTasks, and processPendingMessages runs whatever hook
 * onPendingMessages installed.
 */
#include "support/recording_user_interface.h"

namespace korvex::test {

void RecordingUserInterface::setStatusPanel(int panel, const std::string& text) {
  std::lock_guard g(m_mutex);
  m_panels[panel].push_back(text);
}
void RecordingUserInterface::setProgress(int percent) {
  std::lock_guard g(m_mutex);
  m_progress.push_back(percent);
}
void RecordingUserInterface::setCaption(const std::string& caption) {
  std::lock_guard g(m_mutex);
  m_caption = caption;
}
void RecordingUserInterface::setStreamCell(int slot, StreamColumn column, const std::string& text) {
  std::lock_guard g(m_mutex);
  // Cells are keyed by slot and column number, so a later write to the same cell replaces the
  // earlier text.
  m_cells[{slot, static_cast<int>(column)}] = text;
}
void RecordingUserInterface::setStreamProgress(int slot, int percent) {
  std::lock_guard g(m_mutex);
  m_streamProgress[slot] = percent;
}
void RecordingUserInterface::addDownloadedFile(const std::string& address, const std::string& localPath,
                                               std::int64_t size) {
  std::lock_guard g(m_mutex);
  m_files.push_back({address, localPath, size});
}
void RecordingUserInterface::clearDownloadedFiles() {
  std::lock_guard g(m_mutex);
  m_files.clear();
}
MessageAnswer RecordingUserInterface::showMessage(MessageKind kind, const std::string& text, MessageButtons buttons) {
  std::lock_guard g(m_mutex);
  m_messages.push_back({kind, text, buttons});
  // Scripted answers are used first, one per question, in the order queued; the question is
  // recorded either way.
  if (!m_answers.empty()) {
    auto answer = m_answers.front();
    m_answers.pop_front();
    return answer;
  }
  // With no scripted answer left, Ok and OkCancel questions get Ok and every other button set gets
  // No.
  return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok : MessageAnswer::No;
}
void RecordingUserInterface::processPendingMessages() {
  // The hook runs without taking the mutex, so it may call the locking methods of this object;
  // nothing happens when no hook is set.
  if (m_pendingHook) m_pendingHook();
}
void RecordingUserInterface::onPendingMessages(std::function<void()> hook) { m_pendingHook = std::move(hook); }
void RecordingUserInterface::postToInterfaceThread(std::function<void()> task) {
  std::lock_guard g(m_mutex);
  m_posted.push_back(std::move(task));
}
void RecordingUserInterface::setDispatcherTimer(bool enabled) {
  std::lock_guard g(m_mutex);
  m_timer = enabled;
}
int RecordingUserInterface::runPostedTasks() {
  int ran = 0;
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard g(m_mutex);
      // The lock is held only while one task is taken and is released before the task runs, so a
      // task may post more tasks, which this same loop then runs before returning.
      if (m_posted.empty()) return ran;
      task = std::move(m_posted.front());
      m_posted.pop_front();
    }
    task();
    ++ran;
  }
}
std::string RecordingUserInterface::panel(int index) const {
  std::lock_guard g(m_mutex);
  auto it = m_panels.find(index);
  // An index never set, or one with no entries, reads as empty text.
  return it == m_panels.end() || it->second.empty() ? std::string() : it->second.back();
}
std::vector<std::string> RecordingUserInterface::panelHistory(int index) const {
  std::lock_guard g(m_mutex);
  auto it = m_panels.find(index);
  return it == m_panels.end() ? std::vector<std::string>() : it->second;
}
std::vector<RecordingUserInterface::Message> RecordingUserInterface::messages() const {
  std::lock_guard g(m_mutex);
  return m_messages;
}
std::vector<RecordingUserInterface::DownloadedFile> RecordingUserInterface::downloadedFiles() const {
  std::lock_guard g(m_mutex);
  return m_files;
}
std::string RecordingUserInterface::caption() const {
  std::lock_guard g(m_mutex);
  return m_caption;
}
std::vector<int> RecordingUserInterface::progressHistory() const {
  std::lock_guard g(m_mutex);
  return m_progress;
}
bool RecordingUserInterface::dispatcherTimer() const {
  std::lock_guard g(m_mutex);
  return m_timer;
}
std::string RecordingUserInterface::streamCell(int slot, StreamColumn column) const {
  std::lock_guard g(m_mutex);
  auto it = m_cells.find({slot, static_cast<int>(column)});
  return it == m_cells.end() ? std::string() : it->second;
}
int RecordingUserInterface::streamProgress(int slot) const {
  std::lock_guard g(m_mutex);
  auto it = m_streamProgress.find(slot);
  // -1 marks a slot whose progress was never set, apart from a real 0 percent.
  return it == m_streamProgress.end() ? -1 : it->second;
}
void RecordingUserInterface::queueAnswers(std::vector<MessageAnswer> answers) {
  std::lock_guard g(m_mutex);
  for (auto a : answers) m_answers.push_back(a);
}

}  // namespace korvex::test
