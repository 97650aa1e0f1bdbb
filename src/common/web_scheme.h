// The two schemes of the addresses the crawl follows, "http://" and "https://". Both
// schemes of one host are one site: they share the site tests, the host folder of the
// mirror and the localisation of links. Pure functions; any thread may call them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvex {

inline constexpr std::string_view kPlainScheme = "http://";
inline constexpr std::string_view kSecureScheme = "https://";

// Length of the "http://" (7) or "https://" (8) that starts `address`, in any letter case;
// 0 when it starts with neither.
std::size_t WebSchemeLength(std::string_view address);

// Where the host of an address begins: after its scheme, or at index 7 (the length of
// "http://") for a text that starts with no web scheme, as the address rules always had it.
std::size_t HostStart(std::string_view address);

// True when `address` starts with "https://" in any letter case.
bool IsSecureAddress(std::string_view address);

// The lower-case scheme an address keeps: "https://" for a secure address, else "http://".
std::string_view SchemeFor(std::string_view address);

// The same document under the other scheme ("https://h/a" for "http://h/a" and back), in
// lower-case scheme; empty for a text that starts with no web scheme.
std::string OtherSchemeForm(std::string_view address);

// True when `text` is the address `siteHost` on the site: "http://" or "https://" (any
// case) followed by `siteHost` (any case) and then by the end or a character that cannot
// continue a host name or start a port. Sets `length` to the length of the matched text.
bool StartsWithSiteAddress(std::string_view text, std::string_view siteHost, std::size_t& length);

}  // namespace korvex
