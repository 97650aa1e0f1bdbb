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
// and password sent with basic authentication to web servers that ask for it, the
// project's log-in.
// Other settings of the clients are kept. Interface thread, while no crawl runs.
void applyConnectionToClients(std::span<HttpClient* const> clients, const ProxySettings& proxy,
                              std::string_view login, std::string_view password);

// The user agent of every client (the project's browser name), at each start.
void applyUserAgent(std::span<HttpClient* const> clients, std::string_view userAgent);

}  // namespace korvex::net
