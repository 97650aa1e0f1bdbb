// How the crawl's HTTP clients are set up at each start: the proxy (read from the program
// settings file by crawl/proxy_settings.h) with basic proxy authentication, the project's log-in as server basic
// authentication, and the user agent.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "net/http_client.h"

namespace korvex::net {

struct ProxySettings {
  std::string host;  // empty: no proxy
  long port = 0;
  std::string login;
  std::string password;
};

// Gives every client the proxy (with basic proxy authentication) and, as the user name
// and password sent with basic authentication to the servers of `loginOrigins` when they
// ask for it, the project's log-in. Other servers never receive it.
// Other settings of the clients are kept. Interface thread, while no crawl runs.
void applyConnectionToClients(std::span<HttpClient* const> clients, const ProxySettings& proxy,
                              std::string_view login, std::string_view password, const LoginOrigins& loginOrigins);

// The origins of the addresses a project starts from (a site's start address, a
// known-links project's list): the only servers that may receive its log-in.
LoginOrigins loginOriginsOf(std::span<const std::string> addresses);

// How every client checks the certificates of https servers: against `caFile` (the
// system's store when empty), or not at all when `acceptBadCertificates` (the project's
// choice). Interface thread, while no crawl runs.
void applyCertificateTrust(std::span<HttpClient* const> clients, std::string_view caFile, bool acceptBadCertificates);

// The user agent of every client (the project's browser name), at each start.
void applyUserAgent(std::span<HttpClient* const> clients, std::string_view userAgent);

// The project's [Time out] as every client's stall limit: a request that receives
// nothing for that many seconds, in any phase, fails as timed out. 0 or less: none.
void applyStallLimit(std::span<HttpClient* const> clients, long seconds);

}  // namespace korvex::net
