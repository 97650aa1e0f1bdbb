// Re-encoding the stored pages of a project from one code page to another: the pages are
// found through the project's crawl state, converted line by line and each replaced
// through a "$$$" file beside it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "mirror/code_page_converter.h"

namespace korvex::mirror {

// The crawl state file of a project file: its path up to and including the last "."
// followed by "dat" (a path without "." gets ".dat").
std::string RecodeCrawlStatePath(const std::string& projectFile);

// The stored pages of the project file's downloaded addresses that exist on disk: the
// count after the "=" of the state file's second line, then that many lines, the address
// after each one's first "=". An address's page is its stored file inside the project's
// folder; it is listed when it exists and is a page by its stored name (see IsPageFile),
// once however many addresses share it. Errors: Io (no state file), Conversion (a count
// that is not a number).
Result<std::vector<std::string>> CollectRecodeWorkList(const std::string& projectFile, std::string_view pageTypes);

// Converts one page: every line (ended by CR LF, LF or CR) through `converter`, written
// with CR LF to "<page>$$$", which then replaces the page. Errors: Io with the path; the
// page is then left as it was and the "$$$" file removed.
Status RecodePageFile(const std::string& pagePath, CodePageConverter& converter);

struct RecodeSummary {
  int pages = 0;      // pages on the work list
  int converted = 0;  // pages converted
  Status status;      // the error that ended the work, if any
};

// `Decode_pages` for the project file the user chose: converts every page of the work
// list from `sourceCodePage` to `targetCodePage`. Panel 1 shows language entry 1:145 and a
// progress bar follows the pages; at the end the bar is removed and panel 1 shows
// `restoreStatus` (what it showed before). The first error ends the work; pages converted
// before stay converted. Nothing checks what code page a page is in now. Interface thread.
RecodeSummary Decode_pages(const std::string& projectFile, int sourceCodePage, int targetCodePage,
                           std::string_view pageTypes, UserInterface& ui, const TextLookup& text,
                           const std::string& restoreStatus);

}  // namespace korvex::mirror
