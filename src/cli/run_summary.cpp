/*
 * Builds the summary printed at the end of a run. countFailures tallies the queue's failure marks,
 * FailureCounts::since turns two tallies into the share of this run, and TickTimes keeps the
 * durations of the dispatcher ticks. summaryLines formats all of these with readableBytes and
 * readableDuration.
 */
#include "cli/run_summary.h"

#include <cstdio>
#include <numeric>
#include <string>
#include <unordered_set>

#include "cli/run_console.h"

namespace korvex::cli {

FailureCounts FailureCounts::since(const FailureCounts& before) const {
  // Each field is floored at 0, so a count that fell during the run (before 5, now 3) gives 0
  // rather than a negative figure.
  auto delta = [](std::int64_t now, std::int64_t then) { return now > then ? now - then : 0; };
  return {delta(timedOut, before.timedOut), delta(failed, before.failed), delta(refused, before.refused),
          delta(aborted, before.aborted)};
}

FailureCounts countFailures(const model::UrlQueue& queue) {
  return queue.withLock([&] {
    // An address that redirected is marked as a failed request, but it was followed to its
    // target: no document was lost there.
    std::unordered_set<std::string> redirected;
    // The redirect sources are gathered first, so each failed entry needs only one set lookup.
    for (const auto& [address, target] : queue.redirects()) redirected.insert(address);
    FailureCounts counts;
    for (std::int32_t i = 0, n = queue.count(); i < n; ++i) {
      switch (queue.mark(i)) {
        case model::kTimedOut: ++counts.timedOut; break;
        case model::kFailed:
          if (redirected.count(std::string(queue.address(i))) == 0) ++counts.failed;
          break;
        case model::kRefused: ++counts.refused; break;
        case model::kStopped: ++counts.aborted; break;
        default: break;
      }
    }
    return counts;
  });
}

void TickTimes::add(std::chrono::steady_clock::duration took) {
  const double ms = std::chrono::duration<double, std::milli>(took).count();
  // Both vectors fill with the first kWindow ticks. After that m_last is a ring: the 11th tick
  // (m_count 10) replaces index 0, the oldest of the last ten.
  if (m_first.size() < kWindow) m_first.push_back(ms);
  if (m_last.size() < kWindow) m_last.push_back(ms);
  else m_last[m_count % kWindow] = ms;
  ++m_count;
}

double TickTimes::firstMilliseconds() const {
  // The mean of the kept values, or 0.0 when no tick was recorded.
  return m_first.empty() ? 0.0 : std::accumulate(m_first.begin(), m_first.end(), 0.0) / static_cast<double>(m_first.size());
}

double TickTimes::lastMilliseconds() const {
  return m_last.empty() ? 0.0 : std::accumulate(m_last.begin(), m_last.end(), 0.0) / static_cast<double>(m_last.size());
}

std::vector<std::string> summaryLines(const RunSummary& s) {
  std::vector<std::string> lines;
  const FailureCounts& f = s.failures;
  lines.push_back(s.headline + ": " + std::to_string(s.stored) + " stored, " +
                  std::to_string(f.timedOut + f.failed + f.refused + f.aborted) + " failed");
  if (f.timedOut + f.failed + f.refused + f.aborted > 0)
    lines.push_back("  failed: " + std::to_string(f.timedOut) + " timed out, " + std::to_string(f.failed) +
                    " link does not work, " + std::to_string(f.refused) + " size out of range, " +
                    std::to_string(f.aborted) + " aborted");
  // A run shorter than one second shows its whole byte count as the rate. For example, 3000000
  // bytes in 120 s give 25000, shown as "25.0 kB/s".
  const std::int64_t rate = s.seconds > 0 ? s.bytes / s.seconds : s.bytes;
  lines.push_back("  " + readableBytes(s.bytes) + " in " + readableDuration(s.seconds) + " (" + readableBytes(rate) +
                  "/s)");
  if (!s.mirrorCheck.empty()) lines.push_back("  " + s.mirrorCheck);
  if (s.ticks && s.ticks->count() == 0) lines.push_back("  dispatcher tick: the run ended before its first tick");
  // Each average covers at most kWindow ticks, so with fewer than 20 ticks the two windows
  // overlap.
  if (s.ticks && s.ticks->count() > 0) {
    char text[160];
    std::snprintf(text, sizeof text, "  dispatcher tick: %.3f ms over the first %zu ticks, %.3f ms over the last %zu",
                  s.ticks->firstMilliseconds(), std::min(s.ticks->count(), TickTimes::kWindow),
                  s.ticks->lastMilliseconds(), std::min(s.ticks->count(), TickTimes::kWindow));
    lines.push_back(text);
  }
  if (!s.whereStored.empty()) lines.push_back(s.whereStored);
  return lines;
}

}  // namespace korvex::cli
