// The summary korvex-cli prints on stdout when a run ends, and the figures it is made of.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/url_queue.h"

namespace korvex::cli {

// Queue entries by failure mark.
struct FailureCounts {
  std::int64_t timedOut = 0;  // "t"
  std::int64_t failed = 0;    // "-": the link does not work, or the download failed
  std::int64_t refused = 0;   // "r": outside the size limits
  std::int64_t aborted = 0;   // "s": stopped by the user

  // Failures a run did not choose: time-outs and links that do not work.
  std::int64_t unwanted() const { return timedOut + failed; }
  FailureCounts since(const FailureCounts& before) const;
};

// Counts the queue's marks under its lock; nothing in the queue changes. An address that
// redirected (recorded in the queue) is not counted as failed.
FailureCounts countFailures(const model::UrlQueue& queue);

// How long the one-second dispatcher tick took at the start of a run and at its end, so
// that a tick that grows with the queue shows.
class TickTimes {
 public:
  static constexpr std::size_t kWindow = 10;  // ticks averaged at either end
  void add(std::chrono::steady_clock::duration took);
  std::size_t count() const { return m_count; }
  double firstMilliseconds() const;  // average of the first ticks
  double lastMilliseconds() const;   // average of the last ticks

 private:
  std::size_t m_count = 0;
  std::vector<double> m_first;
  std::vector<double> m_last;  // a ring of the last kWindow
};

struct RunSummary {
  std::string headline;       // the engine's text for a completion or a stop
  std::int64_t stored = 0;    // documents stored in this run
  FailureCounts failures;     // entries that failed in this run
  std::int64_t bytes = 0;     // bytes of the documents stored in this run
  std::int64_t seconds = 0;   // wall time of the run
  // The mirror check's line (broken local links and where they are listed), when the
  // run ended with one.
  std::string mirrorCheck;
  std::string whereStored;    // "Offline copy: ..." or "Downloaded files are in ..."
  const TickTimes* ticks = nullptr;  // printed when given (--verbose)
};

std::vector<std::string> summaryLines(const RunSummary& summary);

}  // namespace korvex::cli
