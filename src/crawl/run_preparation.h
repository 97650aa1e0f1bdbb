// What a run reads and readies before it begins, apart from the interface: the program
// settings that govern it and the queue's marks. No interface calls; the engine's start
// is the sequence around these that shows and tells.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "model/url_queue.h"
#include "settings/program_settings.h"

namespace korvex::crawl {

// The program settings a run reads at its start.
struct RunSettings {
  // The connection the run uses: the first entry of the dial list, the stored entry, or
  // empty when the connection settings are not kept in the settings file.
  std::string connection;
  // Success when the settings file can be read or does not exist (it then reads as
  // empty); otherwise the error that every read of it met and hid.
  Status settingsFile = Status::success();
  bool makeBackup = false;
  bool fastDispatch = false;
  std::int64_t diskLimitMiB = 0;
  std::int64_t fileLimit = 0;
};

RunSettings ReadRunSettings(const settings::ProgramSettings& ini);

// Readies the marks for a run: entries left under way wait again, and with
// `retryFailures` (the project's update of links) so do failed, timed-out, refused and
// stopped entries. Gives the count of waiting entries whose type `wanted` accepts;
// `progress` hears the percent done each time it changes.
std::int32_t RequeueForRun(model::UrlQueue& queue, bool retryFailures,
                           const std::function<bool(std::string_view address)>& wanted,
                           const std::function<void(int percent)>& progress);

}  // namespace korvex::crawl
