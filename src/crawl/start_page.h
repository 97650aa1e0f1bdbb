// The pieces of the start page download that need no engine: the new start address after
// a redirection, the rewrite of the project file with it, and the "_start.htm" page that
// tells the user where the downloaded site begins.
#pragma once

#include <string>
#include <string_view>

#include "common/result.h"
#include "project/start_address.h"

namespace korvex::crawl {

// The new start address and its folder flag, normalised as the creating dialogs do.
using StartAddress = project::NormalizedStartAddress;

// The start address after the start page was redirected to `target` (the Location the
// server sent): absolute "http://" and "https://" targets stand, "www." targets get "http://", rooted
// targets go on the old start address's host and other targets in its folder. The result is then
// normalised: spaces removed from its last piece, a last piece without "." taken as a
// folder ("/" appended, AutoSub on), a bare host given its "/".
StartAddress RedirectedStartAddress(std::string_view oldStartUrl, std::string_view target);

// Rewrites lines 4 and 5 of the project file ([Start URL] url and Auto sub) through the
// copy "<path>$$$", which then replaces the file. Errors: Io, Format (fewer than 5 lines).
Status RewriteStartAddress(const std::string& projectPath, const StartAddress& address);

// Where "_start.htm" goes: the host folder of the start page, i.e. the start page's path
// up to the first "/" after the project folder and its own separator.
std::string StartPageIndexPath(const std::string& projectFolder, const std::string& startPagePath);

// The text of "_start.htm" (CR LF line ends, nothing escaped). `storedPage` is the full
// path of the stored start page.
std::string StartPageIndexText(const std::string& projectPath, const std::string& storedPage);

}  // namespace korvex::crawl
