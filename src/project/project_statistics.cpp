/*
 * Counts the options dialog's statistics from the queue in one pass, all under the queue's lock.
 */
#include "project/project_statistics.h"

namespace korvex::project {

ProjectStatistics countStatistics(model::UrlQueue& queue, bool siteProject) {
  return queue.withLock([&] {
    // Runs inside the same lock as the count, so the copies it empties are not counted as queued.
    if (siteProject) queue.removeDuplicates();
    ProjectStatistics s;
    for (std::int32_t i = 0, n = queue.count(); i < n; ++i) {
      if (!queue.address(i).empty()) ++s.queued;
      switch (queue.mark(i)) {
        case model::kTimedOut: ++s.timedOut; break;
        case model::kFailed: ++s.failed; break;
        case model::kRefused: ++s.sizeRefused; break;
        case model::kStopped: ++s.aborted; break;
        default: break;
      }
    }
    auto counters = queue.counters();
    s.downloaded = counters.filesDone;
    // Downloaded entries stay in a known-links queue, so they leave the queued count; e.g. 10
    // entries with 4 done give 6.
    if (!siteProject) s.queued -= counters.filesDone;
    s.bytes = counters.bytesTotal;
    return s;
  });
}

}  // namespace korvex::project
