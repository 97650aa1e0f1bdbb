// The web schemes of addresses; see web_scheme.h.
#include "common/web_scheme.h"

#include "common/text.h"

namespace korvex {
namespace {

bool continuesHost(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == ':';
}

}  // namespace

std::size_t WebSchemeLength(std::string_view address) {
  if (startsWithIgnoreCaseAscii(address, kPlainScheme)) return kPlainScheme.size();
  if (startsWithIgnoreCaseAscii(address, kSecureScheme)) return kSecureScheme.size();
  return 0;
}

std::size_t HostStart(std::string_view address) {
  return IsSecureAddress(address) ? kSecureScheme.size() : kPlainScheme.size();
}

bool IsSecureAddress(std::string_view address) { return startsWithIgnoreCaseAscii(address, kSecureScheme); }

std::string_view SchemeFor(std::string_view address) {
  return IsSecureAddress(address) ? kSecureScheme : kPlainScheme;
}

std::string OtherSchemeForm(std::string_view address) {
  const std::size_t scheme = WebSchemeLength(address);
  if (scheme == 0) return {};
  std::string other(scheme == kSecureScheme.size() ? kPlainScheme : kSecureScheme);
  other.append(address.substr(scheme));
  return other;
}

bool StartsWithSiteAddress(std::string_view text, std::string_view siteHost, std::size_t& length) {
  const std::size_t scheme = WebSchemeLength(text);
  if (scheme == 0 || siteHost.empty()) return false;
  const std::string_view rest = text.substr(scheme);
  if (!startsWithIgnoreCaseAscii(rest, siteHost)) return false;
  if (rest.size() > siteHost.size() && continuesHost(rest[siteHost.size()])) return false;
  length = scheme + siteHost.size();
  return true;
}

}  // namespace korvex
