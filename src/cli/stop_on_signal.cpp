/*
 * A handler for SIGINT and SIGTERM only stores the signal number in an atomic. check() and
 * signalNumber() read that number, and the destructor puts back the handlers the constructor
 * saved.
 */
#include "cli/stop_on_signal.h"

#include <atomic>

namespace korvex::cli {
namespace {

std::atomic<int> g_workStopSignal{0};

extern "C" void onWorkStopSignal(int number) { g_workStopSignal.store(number); }

}  // namespace

StopOnSignal::StopOnSignal() {
  // Cleared first, so a signal left from an earlier instance does not stop this one.
  g_workStopSignal.store(0);
  struct sigaction action {};
  action.sa_handler = onWorkStopSignal;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGINT, &action, &m_oldInterrupt);
  ::sigaction(SIGTERM, &action, &m_oldTerminate);
}

StopOnSignal::~StopOnSignal() {
  ::sigaction(SIGINT, &m_oldInterrupt, nullptr);
  ::sigaction(SIGTERM, &m_oldTerminate, nullptr);
}

StopCheck StopOnSignal::check() const {
  return [] { return g_workStopSignal.load() != 0; };
}

int StopOnSignal::signalNumber() const { return g_workStopSignal.load(); }

}  // namespace korvex::cli
