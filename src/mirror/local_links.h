// The localised form of the links of a stored page. A link to a document the mirror holds
// names its stored file: a relative link stays relative (from the page's file to the
// target's), a rooted or absolute link becomes a "file://" link, as the mirror's pages
// have always had them. A link to a document of the site that was not downloaded names
// its web address, so that no local link names a missing file. Every other value (another
// site, another scheme, a fragment, an empty value) stays as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mirror/mirror_index.h"

namespace korvex::mirror {

// The page whose links are rewritten: its address (the base of its relative links) and
// its stored file's relative mirror path.
struct PageInMirror {
  std::string address;
  std::string relativePath;
};

// A stored path written as a link: "%", "#", "?", blanks and quote characters escaped
// ("read%20me.htm" is linked as "read%2520me.htm", as a browser looks it up).
std::string EscapeLinkPath(std::string_view path);

// The relative link from the file at `fromRelativePath` to the file at `toRelativePath`
// (both relative mirror paths), escaped.
std::string RelativeLink(std::string_view fromRelativePath, std::string_view toRelativePath);

// "file://" + the full path of a stored file, escaped.
std::string FileLink(std::string_view projectFolder, std::string_view relativePath);

// "%XX" sequences decoded (invalid ones kept as they stand).
std::string PercentDecoded(std::string_view text);

// How a rooted or absolute link to a stored file is written: pages have always had
// "file://" links; a style sheet's links are relative to the sheet, which is what a
// browser resolves them against.
enum class StoredLinkForm { FileForRootedAndAbsolute, AlwaysRelative };

// The new text of one link value of `page`, or nothing to keep it.
std::optional<std::string> LocalizedLink(std::string_view value, const PageInMirror& page, const MirrorIndex& index,
                                         StoredLinkForm form = StoredLinkForm::FileForRootedAndAbsolute);

// The page's text with every link value (see page_links.h) localised; all other bytes
// stay as they were.
std::string LocalizePageText(std::string_view text, const PageInMirror& page, const MirrorIndex& index);

// The same for a stored style sheet (`sheet` its address and stored path): its url(...)
// and @import values, by the rules of pages, written relative to the sheet.
std::string LocalizeStyleSheetText(std::string_view text, const PageInMirror& sheet, const MirrorIndex& index);

}  // namespace korvex::mirror
