// The statistics of a project as the options dialog counts them from the queue.
#pragma once

#include <cstdint>

#include "model/url_queue.h"

namespace korvex::project {

struct ProjectStatistics {
  std::int64_t queued = 0;      // non-empty entries (known-links: less the downloaded files)
  std::int64_t downloaded = 0;  // FilesDone
  std::int64_t timedOut = 0;    // "t"
  std::int64_t failed = 0;      // "-"
  std::int64_t sizeRefused = 0; // "r"
  std::int64_t aborted = 0;     // "s"
  std::int64_t bytes = 0;       // BytesTotal
};

// For a site project later copies of an address are emptied first (in the queue too).
ProjectStatistics countStatistics(model::UrlQueue& queue, bool siteProject);

}  // namespace korvex::project
