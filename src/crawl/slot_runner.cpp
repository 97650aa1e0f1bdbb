// The download slot's kept thread and its job queue.
#include "crawl/slot_runner.h"

namespace korvex::crawl {

SlotRunner::~SlotRunner() {
  {
    std::lock_guard guard(m_mutex);
    m_quit = true;
  }
  m_changed.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

void SlotRunner::post(std::function<void()> job) {
  {
    std::lock_guard guard(m_mutex);
    m_jobs.push_back(std::move(job));
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
  }
  m_changed.notify_all();
}

void SlotRunner::waitUntilIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_jobs.empty() && !m_active; });
}

void SlotRunner::run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
    if (m_jobs.empty()) return;  // asked to quit with nothing left to run
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_active = true;
    lock.unlock();
    job();
    job = nullptr;  // whatever the job holds goes before the slot is seen idle
    lock.lock();
    m_active = false;
    m_changed.notify_all();
  }
}

}  // namespace korvex::crawl
