// The background threads of a WorkPool and their queue.
#include "common/work_pool.h"

#include <algorithm>

namespace korvex {

WorkPool::WorkPool(unsigned threads) : m_maxThreads(std::max(threads, 1u)) {}

WorkPool::~WorkPool() {
  {
    std::lock_guard guard(m_mutex);
    m_quit = true;
  }
  m_changed.notify_all();
  for (auto& thread : m_threads) thread.join();
}

unsigned WorkPool::suitableThreads() { return std::clamp(std::thread::hardware_concurrency(), 1u, 4u); }

void WorkPool::post(std::function<void()> job) {
  {
    std::lock_guard guard(m_mutex);
    m_jobs.push_back(std::move(job));
    if (m_idle < m_jobs.size() && m_threads.size() < m_maxThreads) m_threads.emplace_back([this] { run(); });
  }
  m_changed.notify_all();
}

void WorkPool::waitUntilIdle() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_jobs.empty() && m_active == 0; });
}

void WorkPool::run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_idle;
    m_changed.wait(lock, [this] { return m_quit || !m_jobs.empty(); });
    --m_idle;
    if (m_jobs.empty()) return;  // asked to quit with nothing left to run
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    ++m_active;
    lock.unlock();
    job();
    job = nullptr;  // what the job holds goes before the pool is seen idle
    lock.lock();
    --m_active;
    m_changed.notify_all();
  }
}

}  // namespace korvex
