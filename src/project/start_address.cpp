#include "project/start_address.h"

#include <algorithm>

#include "common/text.h"
#include "common/web_scheme.h"

namespace korvex::project {

NormalizedStartAddress normalizeStartAddress(std::string_view typed) {
  std::string address(typed);
  const std::string lowered = toLowerAscii(address);
  if (lowered.find(kPlainScheme) == std::string::npos && lowered.find(kSecureScheme) == std::string::npos)
    address = std::string(kPlainScheme) + address;

  // An https address keeps its scheme.
  const std::size_t hostStart = HostStart(address);
  std::string rest = address.size() > hostStart ? address.substr(hostStart) : std::string();
  std::string tested = rest;
  if (!tested.empty() && tested.back() == '/') tested.pop_back();

  NormalizedStartAddress result;
  // No slash left after the host means a bare host: "host/" and "host" both become the scheme
  // followed by "host/".
  if (tested.find('/') == std::string::npos) {
    result.url = std::string(SchemeFor(address)) + tested + "/";
    result.autoSub = true;
    return result;
  }
  auto lastSlash = address.rfind('/');
  std::string head = address.substr(0, lastSlash + 1);
  std::string tail = removeSpaces(address.substr(lastSlash + 1));
  if (tail.empty()) {
    result.autoSub = true;
  } else if (tail.find('.') == std::string::npos) {
    tail += "/";
    result.autoSub = true;
  }
  result.url = head + tail;
  return result;
}

std::uint16_t depthLimitFor(std::string_view normalizedUrl) {
  auto slashes = std::count(normalizedUrl.begin(), normalizedUrl.end(), '/');
  return static_cast<std::uint16_t>(slashes + 2);
}

std::string withProjectExtension(std::string_view path) {
  std::string result(path);
  for (std::size_t i = result.size(); i-- > 0;) {
    if (result[i] == '/') return result + ".kxp";
    if (result[i] == '.') {
      // The comparison is case-sensitive, so "site.KXP" becomes "site.kxp", and "dir.v2/site"
      // reaches the "/" first and becomes "dir.v2/site.kxp".
      if (result.substr(i + 1) != "kxp") result = result.substr(0, i + 1) + "kxp";
      return result;
    }
  }
  return result;
}

std::string clipboardStartAddress(std::string_view clipboard, std::span<const std::string_view> markers) {
  constexpr std::size_t kMaxLength = 200;
  constexpr std::size_t kLastMarkerStart = 20;
  if (clipboard.size() >= kMaxLength) return {};
  const std::string lower = toLowerAscii(std::string(clipboard));
  for (std::string_view marker : markers) {
    std::size_t at = lower.find(marker);
    // Only the first occurrence of each marker is tested, and a marker must be in lower case to
    // match the lowered text.
    if (at != std::string::npos && at < kLastMarkerStart) return std::string(clipboard);
  }
  return {};
}

std::string withWwwPrefix(std::string_view address) {
  std::string result(address);
  for (std::string_view scheme : {kSecureScheme, kPlainScheme}) {
    auto at = result.find(scheme);
    if (at != std::string::npos) return result.insert(at + scheme.size(), "www.");
  }
  return "www." + result;
}

}  // namespace korvex::project
