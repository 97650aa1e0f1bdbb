// Long work of the window's commands (archives, the export copy, re-encoding, the
// found-links list) on a thread of its own, so the window stays responsive: progress
// and the end are handed back to the interface thread. One piece of work at a time.
#pragma once

#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace korvex::shell {

class BackgroundWork : public QObject {
  Q_OBJECT
 public:
  // Reports 0..100 from the work's thread; the report reaches `onProgress` on the
  // interface thread.
  using Progress = std::function<void(int percent)>;
  using Job = std::function<void(const Progress& progress, const std::atomic<bool>& cancelled)>;

  explicit BackgroundWork(QObject* parent = nullptr);
  // Waits for work still running (its results are dropped).
  ~BackgroundWork() override;

  bool busy() const { return m_thread != nullptr; }
  // Starts `job` on a new thread unless work is running (then false). `onDone` runs on the
  // interface thread after the job has returned; `job` hands its results over through
  // what it captures.
  bool start(Job job, std::function<void(int)> onProgress, std::function<void()> onDone);
  // Asks the running job to stop at its next check.
  void cancel() { m_cancelled = true; }
  bool cancelRequested() const { return m_cancelled; }
  // Called on the work's thread with each progress report, before it is posted: tests
  // hold the work there until they have pressed Cancel, so a stop never races the end.
  void setWorkerProgressHook(std::function<void(int percent)> hook) { m_workerHook = std::move(hook); }
  // Waits (processing events) until the running work has ended; for tests and shutdown.
  void waitForIdle();

 signals:
  void finished();

 private:
  QThread* m_thread = nullptr;
  std::atomic<bool> m_cancelled{false};
  std::function<void(int)> m_workerHook;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace korvex::shell
