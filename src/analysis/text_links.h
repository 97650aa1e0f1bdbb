// Links written outside href and src: double-quoted file names in text runs (scripts,
// comments) and url(...) references in style sheets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "analysis/link_offerer.h"
#include "analysis/url_resolution.h"
#include "common/result.h"

namespace korvex::analysis {

// The bounds of one text run and one style sheet. Beyond them the rest is passed over:
// only the first kTextScanChars characters of a run are searched for quotes, only the
// first kTextQuoteLimit quotes are paired (so at most kTextCandidateLimit candidates),
// and only the first kStyleValueLimit values of a style sheet are offered.
inline constexpr std::size_t kTextScanChars = 65'535;
inline constexpr std::size_t kTextQuoteLimit = 1'000;
inline constexpr std::size_t kTextCandidateLimit = 500;
inline constexpr std::size_t kStyleValueLimit = 100;

// True for a text that looks like a file name: it has a "." and after the first "." come
// at least three characters of which the first two are letters (a.gif, page.html?x=1,
// www.example.org/; not 1.5, a.js, x.c).
bool LooksLikeFileName(std::string_view candidate);

// False for a text that no address can be: one holding a blank or control byte, or one of
// < > { } | ^ and the backtick, a piece of script joined by "+" ("+x.y+"), and an ending
// without a name (".htm"). Such texts
// of scripts are code, not links; offered, they became junk requests and folders.
bool IsAddressCandidate(std::string_view candidate);

// Offers every double-quoted text of `text` that looks like a file name and can be an
// address, resolved against `base` (`baseIsFolder` decides its folder). Back-slashes
// count as "/".
void ScanTextForLinks(std::string_view text, std::string_view base, bool baseIsFolder, LinkOfferer& offerer);
// The same, resolving in the storage of `resolver` (see FoundLinkResolver).
void ScanTextForLinks(std::string_view text, std::string_view base, bool baseIsFolder, LinkOfferer& offerer,
                      FoundLinkResolver& resolver);

// Offers the value of the first url(...) of every line that holds a ".", quotes removed,
// resolved against the style sheet's address.
void ScanStyleSheetText(std::string_view sheet, std::string_view base, LinkOfferer& offerer);
// Reads the style sheet file, then as above. Errors: Io when the file cannot be read
// (nothing is offered then).
Status ScanStyleSheet(const std::string& path, std::string_view base, LinkOfferer& offerer);

}  // namespace korvex::analysis
