// What confirming the project options changes besides the file: the open
// project's settings and its queue (entries to fetch again, required addresses
// to add).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/url_queue.h"
#include "project/project_settings.h"
#include "project/project_writer.h"

namespace korvex::project {

inline constexpr std::size_t kRequiredListCapacity = 1000;

// The required list as it is written: at most 1000 lines; a non-empty line that
// does not begin with "http://" or "https://" (in any case) gets "http://" in
// front.
std::vector<std::string>
normalizedRequiredList(const std::vector<std::string> &lines);

// The number of streams as written: empty or a single space gives 1; a
// known-links project is held to 15, a site project keeps what was typed (the
// crawl uses at most 15).
std::string correctedStreamCount(std::string typed, bool knownLinks);

// Puts the written `options` into `settings` and brings `queue` in line with
// them: known-links projects with "update files" turn every downloaded entry
// waiting again; site projects with "update links" turn every failed,
// timed-out, refused and stopped entry waiting, and append every required
// address not yet queued (waiting, in list order; `wantedType` says whether it
// counts as a file to fetch).
void applyProjectOptions(
    const ProjectOptions &options, bool knownLinks, ProjectSettings &settings,
    model::UrlQueue &queue,
    const std::function<bool(std::string_view)> &wantedType);

} // namespace korvex::project
