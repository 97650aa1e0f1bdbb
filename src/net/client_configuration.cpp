// Start-time set-up of the HTTP clients: proxy, server log-in and user agent.
#include "net/client_configuration.h"

namespace korvex::net {

// Each client's settings are read, changed and written back, so fields not named here, such as the
// stall limit and certificate trust, keep their values.
void applyConnectionToClients(std::span<HttpClient* const> clients, const ProxySettings& proxy,
                              std::string_view login, std::string_view password, const LoginOrigins& loginOrigins) {
  for (HttpClient* client : clients) {
    HttpClientSettings settings = client->settings();
    settings.proxyHost = proxy.host;
    settings.proxyPort = proxy.port;
    settings.proxyLogin = proxy.login;
    settings.proxyPassword = proxy.password;
    settings.login = std::string(login);
    settings.password = std::string(password);
    settings.loginOrigins = loginOrigins;
    client->setSettings(settings);
  }
}

LoginOrigins loginOriginsOf(std::span<const std::string> addresses) {
  LoginOrigins origins;
  for (const std::string& address : addresses)
    if (std::string origin = originOf(address); !origin.empty()) origins.insert(origin);
  return origins;
}

void applyStallLimit(std::span<HttpClient* const> clients, long seconds) {
  for (HttpClient* client : clients) {
    HttpClientSettings settings = client->settings();
    // Any value of 0 or less is stored as 0, so -5 becomes 0, meaning no stall limit.
    settings.stallLimitSeconds = seconds > 0 ? seconds : 0;
    client->setSettings(settings);
  }
}

// The same read-modify-write as above, so the proxy and log-in set earlier stay in place.
void applyCertificateTrust(std::span<HttpClient* const> clients, std::string_view caFile, bool acceptBadCertificates) {
  for (HttpClient* client : clients) {
    HttpClientSettings settings = client->settings();
    settings.caFile = std::string(caFile);
    settings.acceptBadCertificates = acceptBadCertificates;
    client->setSettings(settings);
  }
}

void applyUserAgent(std::span<HttpClient* const> clients, std::string_view userAgent) {
  // The user agent goes through its own setter instead of the settings structure.
  for (HttpClient* client : clients) client->setUserAgent(std::string(userAgent));
}

}  // namespace korvex::net
