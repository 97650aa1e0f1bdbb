// Start-time set-up of the HTTP clients from the settings file and the project.
#include "net/client_configuration.h"

#include "project/password_protection.h"
#include "shell/core/program_settings.h"

namespace korvex::net {

ProxySettings readProxySettings(const shell::ProgramSettings& ini, const project::PasswordProtector& protector) {
  ProxySettings proxy;
  if (!ini.readFlag(shell::kSaveInternetSettings, shell::kProxy)) return proxy;
  proxy.host = ini.readText(shell::kSaveInternetSettings, shell::kProxyName);
  proxy.port = static_cast<long>(ini.readNumber(shell::kSaveInternetSettings, shell::kProxyPort, 0));
  if (proxy.port < 0 || proxy.port > 65535) proxy.port = 0;
  proxy.login = ini.readText(shell::kSaveInternetSettings, shell::kProxyLogin);
  std::string stored = ini.readText(shell::kSaveInternetSettings, shell::kProxyPassword);
  auto password = protector.unprotect(stored);
  proxy.password = password.ok() ? *password : stored;
  return proxy;
}

void applyConnectionToClients(std::span<HttpClient* const> clients, const ProxySettings& proxy,
                              std::string_view login, std::string_view password) {
  for (HttpClient* client : clients) {
    HttpClientSettings settings = client->settings();
    settings.proxyHost = proxy.host;
    settings.proxyPort = proxy.port;
    settings.proxyLogin = proxy.login;
    settings.proxyPassword = proxy.password;
    settings.login = std::string(login);
    settings.password = std::string(password);
    client->setSettings(settings);
  }
}

void applyUserAgent(std::span<HttpClient* const> clients, std::string_view userAgent) {
  for (HttpClient* client : clients) client->setUserAgent(std::string(userAgent));
}

}  // namespace korvex::net
