// Normalising a typed start address, the depth limit derived from it, and the ".kxp"
// extension rule of the creating commands.
#pragma once

#include <cstdint>
#include <array>
#include <span>
#include <string>
#include <string_view>

namespace korvex::project {

struct NormalizedStartAddress {
  std::string url;
  bool autoSub = false;  // the address names a folder
  bool operator==(const NormalizedStartAddress&) const = default;
};

// "host" -> "http://host/" (folder); "http://host/docs" -> "http://host/docs/" (folder);
// "http://host/a b/my page.htm" -> "http://host/a b/mypage.htm" (file: only the last
// segment loses its spaces). An "https://" address keeps its scheme: "https://host" ->
// "https://host/".
NormalizedStartAddress normalizeStartAddress(std::string_view typed);

// Every "/" of the normalised address plus 2 (http://host/ gives 5).
std::uint16_t depthLimitFor(std::string_view normalizedUrl);

// Scanning from the end: a "/" before any "." appends ".kxp"; a "." first replaces the
// text after it by "kxp" unless it is exactly "kxp"; neither leaves the path unchanged.
std::string withProjectExtension(std::string_view path);

// The start address a creating dialog takes from the clipboard, or "" when the text is
// not one: a text shorter than 200 characters in which one of `markers` (compared in
// lower case) begins within its first 20 characters. The text is returned unchanged.
std::string clipboardStartAddress(std::string_view clipboard, std::span<const std::string_view> markers);
// The markers of the site dialog ("http://", "https://", "www.") and of the wizard
// ("http", "www").
inline constexpr std::array<std::string_view, 3> kSiteDialogMarkers = {"http://", "https://", "www."};
inline constexpr std::array<std::string_view, 2> kWizardMarkers = {"http", "www"};

// The "www." answer of the creating dialog: inserts "www." after "https://" or
// "http://", or in front.
std::string withWwwPrefix(std::string_view address);

}  // namespace korvex::project
