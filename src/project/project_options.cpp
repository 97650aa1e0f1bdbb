/*
 * Turns what the options dialog confirmed into the open project's state. normalizedRequiredList
 * and correctedStreamCount shape typed values before they are written. applyProjectOptions copies
 * the written ProjectOptions into ProjectSettings, then re-marks or extends the UrlQueue to match,
 * through its count, mark, setMark, find and append calls.
 */
#include "project/project_options.h"

#include <algorithm>

#include "common/text.h"
#include "project/start_address.h"

namespace korvex::project {

std::vector<std::string>
normalizedRequiredList(const std::vector<std::string> &lines) {
  std::vector<std::string> result;
  for (const std::string &line : lines) {
    // The cap is checked before each push, so at most kRequiredListCapacity lines come back and
    // later lines are dropped.
    if (result.size() >= kRequiredListCapacity)
      break;
    const bool bare = !line.empty() &&
                      !startsWithIgnoreCaseAscii(line, "http://") &&
                      !startsWithIgnoreCaseAscii(line, "https://");
    result.push_back(bare ? "http://" + line : line);
  }
  return result;
}

std::string correctedStreamCount(std::string typed, bool knownLinks) {
  if (typed.empty() || typed == " ")
    return "1";
  if (knownLinks) {
    // Text that does not parse passes through unchanged; e.g. known-links "20" gives "15", while a
    // site project's "20" stays "20".
    auto value = parseDecimal(typed);
    if (value && *value > 15)
      return "15";
  }
  return typed;
}

void applyProjectOptions(
    const ProjectOptions &options, bool knownLinks, ProjectSettings &settings,
    model::UrlQueue &queue,
    const std::function<bool(std::string_view)> &wantedType) {
  settings.timeoutSec = static_cast<std::int32_t>(options.timeoutSec);
  settings.threads = static_cast<std::int32_t>(options.threads);
  settings.autosaveSec = static_cast<std::int32_t>(options.autosaveSec);
  settings.userAgent = options.userAgent;
  settings.morphing = options.morphing;
  settings.updateLinks = options.updateLinks;
  settings.cutBanners = options.cutBanners;
  settings.maxFileSize = static_cast<std::int32_t>(options.maxFileSize);
  settings.minFileSize = static_cast<std::int32_t>(options.minFileSize);
  settings.restartMin = static_cast<std::int32_t>(options.restartMin);
  settings.login = options.login;
  settings.password = options.password;

  // Taken before any append below, so required addresses added at the end are never re-marked.
  const std::int32_t count = queue.count();
  if (knownLinks) {
    settings.startList = options.startList;
    settings.referer = options.referer;
    settings.downloadAllFiles = true;
    settings.updateFiles = options.updateFiles;
    if (options.updateFiles)
      for (std::int32_t i = 0; i < count; ++i)
        if (queue.mark(i) == model::kDone)
          queue.setMark(i, model::kWaiting);
    // Known-links projects stop here: start address, scan level, ignore list and the site flags
    // keep their earlier values.
    return;
  }
  const NormalizedStartAddress start =
      normalizeStartAddress(options.typedStartAddress);
  settings.startUrl = start.url;
  settings.autoSub = start.autoSub;
  auto level = parseDecimal(options.scanLevel);
  // Unparsable text gives 0; otherwise only the low 16 bits are kept, e.g. 70000 becomes 4464 and
  // -1 becomes 65535.
  settings.scanLevel = static_cast<std::uint16_t>(
      level ? static_cast<std::uint64_t>(*level) & 0xFFFF : 0);
  settings.backgroundImages = options.backgroundImages;
  settings.scanOnDeep = options.scanOnDeep;
  settings.findEmails = options.findEmails;
  settings.localizeLinks = options.localizeLinks;
  settings.parseSwf = options.parseSwf;
  settings.openStartPage = options.openStartPage;
  settings.downloadAllFiles = options.downloadAllFiles;
  settings.updateFiles = false;
  settings.ignoreList = options.ignoreList;
  if (settings.ignoreList.size() > kIgnoreListCapacity)
    settings.ignoreList.resize(kIgnoreListCapacity);
  // Only these four marks go back to waiting; done and waiting entries keep their marks.
  if (options.updateLinks)
    for (std::int32_t i = 0; i < count; ++i) {
      const model::UrlStatus mark = queue.mark(i);
      if (mark == model::kFailed || mark == model::kTimedOut ||
          mark == model::kRefused || mark == model::kStopped)
        queue.setMark(i, model::kWaiting);
    }
  // Empty lines and addresses the queue already holds are skipped; the append's result is
  // discarded.
  for (const std::string &address : options.requiredList)
    if (!address.empty() && !queue.find(address))
      (void)queue.append(address, wantedType(address));
}

} // namespace korvex::project
