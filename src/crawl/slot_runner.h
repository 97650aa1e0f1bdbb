// The thread a download slot keeps for its hand-outs: started at the first one and kept
// until the slot goes, so a crawl of thousands of documents does not start a thread each.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace korvex::crawl {

class SlotRunner {
 public:
  SlotRunner() = default;
  ~SlotRunner();  // runs what is queued, then ends the thread
  SlotRunner(const SlotRunner&) = delete;
  SlotRunner& operator=(const SlotRunner&) = delete;

  // Queues a job; jobs run one after another in the order posted. A job posted while an
  // earlier one still runs (a released worker ending its request) waits for it.
  void post(std::function<void()> job);
  // Waits until every job posted so far has returned.
  void waitUntilIdle();

 private:
  void run();

  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<std::function<void()>> m_jobs;
  bool m_active = false;
  bool m_quit = false;
  std::thread m_thread;
};

}  // namespace korvex::crawl
