/*
 * Runs one job at a time on a QThread made at each start and cleared when that thread finishes, so
 * busy() is true exactly while m_thread is set. Progress reports reach the interface thread
 * through queued calls guarded by a weak pointer to m_alive, which expires with this object. The
 * destructor requests a stop and waits for the thread.
 */
#include "shell/ui/background_work.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace korvex::shell {

BackgroundWork::BackgroundWork(QObject* parent) : QObject(parent) {}

BackgroundWork::~BackgroundWork() {
  *m_alive = false;
  if (m_thread) {
    m_cancelled = true;
    m_thread->wait();
    delete m_thread;
  }
}

bool BackgroundWork::start(Job job, std::function<void(int)> onProgress, std::function<void()> onDone) {
  if (m_thread) return false;
  m_cancelled = false;
  std::weak_ptr<bool> alive = m_alive;
  // Progress is posted to this object's thread; a report arriving after the window went
  // away is dropped.
  Progress progress = [this, alive, onProgress, hook = m_workerHook](int percent) {
    if (hook) hook(percent);
    QMetaObject::invokeMethod(
        this,
        [alive, onProgress, percent] {
          if (alive.lock() && onProgress) onProgress(percent);
        },
        Qt::QueuedConnection);
  };
  m_thread = QThread::create([job = std::move(job), progress, this] { job(progress, m_cancelled); });
  connect(m_thread, &QThread::finished, this, [this, onDone = std::move(onDone)] {
    // deleteLater because this slot runs from the thread's own finished signal; m_thread is
    // cleared before onDone, so onDone may start new work.
    m_thread->deleteLater();
    m_thread = nullptr;
    if (onDone) onDone();
    emit finished();
  });
  m_thread->start();
  return true;
}

void BackgroundWork::waitForIdle() {
  while (m_thread) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

}  // namespace korvex::shell
