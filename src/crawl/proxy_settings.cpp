// The proxy read from the program settings file; see proxy_settings.h.
#include "crawl/proxy_settings.h"

#include "settings/password_protection.h"
#include "settings/program_settings.h"

namespace korvex::crawl {

net::ProxySettings readProxySettings(const settings::ProgramSettings& ini, const settings::PasswordProtector& protector) {
  net::ProxySettings proxy;
  // With the flag off, the default-built settings come back and no other key is read.
  if (!ini.readFlag(settings::kSaveInternetSettings, settings::kProxy)) return proxy;
  proxy.host = ini.readText(settings::kSaveInternetSettings, settings::kProxyName);
  // A missing port key reads as 0.
  proxy.port = static_cast<long>(ini.readNumber(settings::kSaveInternetSettings, settings::kProxyPort, 0));
  // An out-of-range port, such as 70000 or -1, becomes 0, the same as no port stored.
  if (proxy.port < 0 || proxy.port > 65535) proxy.port = 0;
  proxy.login = ini.readText(settings::kSaveInternetSettings, settings::kProxyLogin);
  std::string stored = ini.readText(settings::kSaveInternetSettings, settings::kProxyPassword);
  auto password = protector.unprotect(stored);
  // On a failed unprotect, the raw stored text becomes the password.
  proxy.password = password.ok() ? *password : stored;
  return proxy;
}

std::string readCaFile(const settings::ProgramSettings& ini) {
  return ini.readText(settings::kCertificates, settings::kCaFile);
}

}  // namespace korvex::crawl
