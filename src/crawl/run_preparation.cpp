/*
 * Reads the program settings a run depends on and readies the queue's marks before the run starts.
 * ReadRunSettings takes the connection from the dial list or the stored entry. It checks that the
 * settings file is readable only when no connection came out of it. RequeueForRun walks every
 * queue entry once, turns its mark back to waiting where the rules say so, counts the waiting
 * entries that `wanted` accepts, and reports each new percent.
 */
#include "crawl/run_preparation.h"

#include <filesystem>
#include <system_error>

#include "common/file_io.h"

namespace korvex::crawl {
namespace {

std::string activeConnection(const settings::ProgramSettings& ini) {
  if (!ini.readFlag(settings::kSaveInternetSettings)) return {};
  // A dial list with any entries wins, and its first entry is the key formed from the prefix plus
  // "1".
  if (ini.readNumber(settings::kSaveInternetSettings, settings::kRazmPerebor) > 0)
    return ini.readText(settings::kSaveInternetSettings, std::string(settings::kPereborEntryPrefix) + "1");
  return ini.readText(settings::kSaveInternetSettings, settings::kActiveConnect);
}

Status settingsFileReadable(const settings::ProgramSettings& ini) {
  std::error_code missing;
  // A missing file and an error from exists both count as success, so only a failed read of an
  // existing file is reported.
  if (!std::filesystem::exists(ini.path(), missing)) return Status::success();
  auto content = readWholeFile(ini.path());
  if (!content) return content.error();
  return Status::success();
}

}  // namespace

RunSettings ReadRunSettings(const settings::ProgramSettings& ini) {
  RunSettings run;
  run.connection = activeConnection(ini);
  // When a connection was found, settingsFile keeps its default of success.
  if (run.connection.empty()) run.settingsFile = settingsFileReadable(ini);
  run.makeBackup = ini.readFlag(settings::kMakeProjectBackup);
  run.fastDispatch = ini.readFlag(settings::kFastDispatch);
  run.diskLimitMiB = ini.readNumber(settings::kDelimites, settings::kDiskSpace);
  run.fileLimit = ini.readNumber(settings::kDelimites, settings::kFilesMore);
  return run;
}

std::int32_t RequeueForRun(model::UrlQueue& queue, bool retryFailures,
                           const std::function<bool(std::string_view address)>& wanted,
                           const std::function<void(int percent)>& progress) {
  // An empty queue returns 0 without any progress call, so the percent division never sees zero.
  const std::int32_t count = queue.count();
  std::int32_t toFetch = 0;
  int lastShown = -1;
  for (std::int32_t i = 0; i < count; ++i) {
    model::UrlStatus mark = queue.mark(i);
    if (retryFailures &&
        (mark == model::kFailed || mark == model::kTimedOut || mark == model::kRefused || mark == model::kStopped))
      mark = model::kWaiting;
    // Entries left fetching go back to waiting even without retryFailures.
    if (mark == model::kFetching) mark = model::kWaiting;
    // The mark is written only when it changed.
    if (mark != queue.mark(i)) queue.setMark(i, mark);
    if (mark == model::kWaiting && wanted(queue.address(i))) ++toFetch;
    // The 64-bit product keeps large counts from overflowing. With a count of 3, the percents are
    // 33, 66 and 100, and each one is reported once.
    const int percent = static_cast<int>(static_cast<std::int64_t>(i + 1) * 100 / count);
    if (percent != lastShown) {
      lastShown = percent;
      if (progress) progress(percent);
    }
  }
  return toFetch;
}

}  // namespace korvex::crawl
