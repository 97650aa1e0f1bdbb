// Localising a whole mirror: the stored pages of the downloaded addresses, from a first
// entry of the on-disk list to its last, at the end of a run and on the user's command.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "mirror/mirror_index.h"

namespace korvex::model {
class UrlQueue;
}
namespace korvex::project {
struct ProjectSettings;
}

namespace korvex::mirror {

// True for a stored style sheet (extension "css", cut before a "_").
bool IsStyleSheetFile(std::string_view path);

// Whether a stored file is analysed as a page: the text after the path's last "." (the
// whole path when it has none), lower-cased and cut before its first "_", is an entry
// of `pageTypes` ("|htm|html|...", the PageTypeList).
bool IsPageFile(std::string_view path, std::string_view pageTypes);

// The first entry a run localises: the number of on-disk entries when the run started,
// 1 when the list was empty; so the last page of the previous run is done again.
std::int32_t FirstLocalizeIndex(std::int32_t onDiskCountAtStart);

struct LocalizeSummary {
  std::int32_t entriesVisited = 0;  // on-disk entries looked at
  std::int32_t pagesLocalized = 0;  // pages rewritten
  Status status;                    // the error that ended the work, if any
};

// `LocalizeMirror`: does nothing unless the project's `localizeLinks` flag is on. For each
// entry of `onDisk` from `firstIndex` (counted from 1; 0 means 1) to the last: the stored
// file of the address (its path as the download stored it, inside the project folder),
// when it exists and is a page, is rewritten by LocalizePage: its links lead to the files
// of every entry of `onDisk` (and through `redirects`, the redirections the run met). After every entry pending messages are processed and
// panel 1 shows language entry 1:130, two spaces, the entry's number, "/" and the count.
// The first error (an unreadable or unwritable page) ends the work; pages done stay done.
// Interface thread, while no download runs.
LocalizeSummary LocalizeMirror(const project::ProjectSettings& settings, const std::vector<std::string>& onDisk,
                               std::int32_t firstIndex, std::string_view pageTypes, UserInterface& ui,
                               const TextLookup& text, const Redirects& redirects = {});

// The end of a run (after Stop and after the crawl completed), once banners are cut and
// the e-mail file is written: in a site project panel 1 shows entry 1:130 and the mirror
// is localised from `firstIndex`; an error ends it silently.
void LocalizeAfterRun(const project::ProjectSettings& settings, const model::UrlQueue& queue,
                      std::int32_t firstIndex, std::string_view pageTypes, UserInterface& ui, const TextLookup& text);

// The command "Запустить локализацию". Without an open site project it shows language
// entry 1:221 as a warning with an OK button and does nothing else (the summary's status
// then is Refused). Otherwise every entry from 1 is localised with `localizeLinks` on for
// the duration (its own value is given back), panel 1 showing entry 1:130 and then 1:35;
// an error ends the localisation silently (the summary says where it stopped).
LocalizeSummary RunLocalizeCommand(project::ProjectSettings& settings, const model::UrlQueue& queue,
                                   std::string_view pageTypes, UserInterface& ui, const TextLookup& text);

}  // namespace korvex::mirror
