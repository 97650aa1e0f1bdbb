// A few threads that run submitted jobs in the background: a download stream's worker
// (one thread, jobs in order) and file work that can go on while the caller does its
// own part.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace korvex {

class WorkPool {
 public:
  // At most `threads` threads (at least one), each started when a job first needs it.
  // With one thread, jobs run one after another in the order posted.
  explicit WorkPool(unsigned threads);
  // Runs every job still queued, then ends the threads.
  ~WorkPool();
  WorkPool(const WorkPool&) = delete;
  WorkPool& operator=(const WorkPool&) = delete;

  void post(std::function<void()> job);
  // Queues `job`; the future gives its result (or rethrows what it threw).
  template <typename Job>
  std::future<std::invoke_result_t<Job>> submit(Job job) {
    auto task = std::make_shared<std::packaged_task<std::invoke_result_t<Job>()>>(std::move(job));
    auto result = task->get_future();
    post([task] { (*task)(); });
    return result;
  }
  // Waits until every job posted so far has returned.
  void waitUntilIdle();

  // The number of threads that suits work on this machine: its processors, at most four.
  static unsigned suitableThreads();

 private:
  void run();

  const unsigned m_maxThreads;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_jobs;
  unsigned m_idle = 0;    // threads waiting for a job
  unsigned m_active = 0;  // jobs running
  bool m_quit = false;
  std::vector<std::thread> m_threads;
};

}  // namespace korvex
