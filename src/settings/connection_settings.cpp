// Loading and storing the connection settings; see connection_settings.h.
//
// The dial list's length is kept under two keys, "perebor" and "razm_perebor": every
// writer here writes both and every reader takes "razm_perebor" first, so the two never
// disagree (files from elsewhere may carry only one of them).
#include "settings/connection_settings.h"

#include <algorithm>

#include "settings/password_protection.h"
#include "settings/program_settings.h"

namespace korvex::settings {
namespace {

std::string entryKey(std::size_t number) { return std::string(kPereborEntryPrefix) + std::to_string(number); }

std::size_t readDialListCount(const ProgramSettings& ini) {
  std::int64_t count = ini.readNumber(kSaveInternetSettings, kRazmPerebor, -1);
  if (count < 0) count = ini.readNumber(kSaveInternetSettings, kPerebor, 0);
  return static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kMaxDialListEntries));
}

std::vector<std::string> readDialList(const ProgramSettings& ini) {
  std::vector<std::string> list;
  const std::size_t count = readDialListCount(ini);
  for (std::size_t i = 1; i <= count; ++i) list.push_back(ini.readText(kSaveInternetSettings, entryKey(i)));
  return list;
}

int readInt(const ProgramSettings& ini, std::string_view key) {
  return static_cast<int>(std::clamp<std::int64_t>(ini.readNumber(kSaveInternetSettings, key, 0), 0, 1000000));
}

long readPort(const ProgramSettings& ini) {
  const std::int64_t port = ini.readNumber(kSaveInternetSettings, kProxyPort, 0);
  return port < 0 || port > 65535 ? 0 : static_cast<long>(port);
}

// The values of the dial list: the count under both keys and the entries 1..N.
void appendDialList(std::vector<std::pair<std::string, std::string>>& values, const std::vector<std::string>& list) {
  const std::size_t count = std::min(list.size(), kMaxDialListEntries);
  values.emplace_back(std::string(kPerebor), std::to_string(count));
  values.emplace_back(std::string(kRazmPerebor), std::to_string(count));
  for (std::size_t i = 0; i < count; ++i) values.emplace_back(entryKey(i + 1), list[i]);
}

Status writeSection(ProgramSettings& ini, const std::vector<std::pair<std::string, std::string>>& values) {
  std::vector<SettingValue> settings;
  settings.reserve(values.size());
  for (const auto& [key, value] : values) settings.push_back({kSaveInternetSettings, key, value});
  return ini.writeTexts(settings);
}

// The proxy's host and port when the file switches the proxy on; whether it does.
bool readProxyServer(const ProgramSettings& ini, ConnectionSettings& s) {
  if (!ini.readFlag(kSaveInternetSettings, kProxy)) return false;
  s.proxyEnabled = true;
  s.proxyHost = ini.readText(kSaveInternetSettings, kProxyName);
  s.proxyPort = readPort(ini);
  return true;
}

// The dial list; its first entry, when it has one, becomes the active entry.
void readDialListAsActive(const ProgramSettings& ini, ConnectionSettings& s) {
  s.dialList = readDialList(ini);
  if (s.dialList.empty()) return;
  s.activeEntry = s.dialList.front();
  s.dialListPos = 1;
}

// Whether the settings dial out: a dial list, or an entry other than the existing
// connection. Only then do attempts and pause count; else the connection check does.
bool dialsOut(const ConnectionSettings& s) { return !s.dialList.empty() || !s.usesExistingConnection(); }

// How the active entry is dialled, or whether the existing connection goes unchecked.
void readDialing(const ProgramSettings& ini, ConnectionSettings& s) {
  if (dialsOut(s)) {
    s.dialInterval = readInt(ini, kDialBetween);
    s.dialAttempts = readInt(ini, kDialKol);
  } else {
    s.skipConnectionCheck = ini.readFlag(kSaveInternetSettings, kCancelAutoping);
  }
}

}  // namespace

bool ConnectionSettings::usesExistingConnection() const { return activeEntry == kExistingConnection; }

void ConnectionSettings::advanceDialList() {
  if (dialList.empty()) return;
  dialListPos = dialListPos >= static_cast<int>(dialList.size()) || dialListPos < 1 ? 1 : dialListPos + 1;
  activeEntry = dialList[static_cast<std::size_t>(dialListPos - 1)];
}

ConnectionSettings loadConnectionSettings(const ProgramSettings& ini) {
  ConnectionSettings s;
  s.storeInFile = ini.readFlag(kSaveInternetSettings);
  if (!s.storeInFile) return s;
  // Start-up dials the list's first entry whatever entry the dialog chose last.
  readDialListAsActive(ini, s);
  if (s.dialList.empty()) s.activeEntry = ini.readText(kSaveInternetSettings, kActiveConnect);
  readDialing(ini, s);
  readProxyServer(ini, s);
  return s;
}

ConnectionSettings readConnectionDialogSettings(const ProgramSettings& ini, const PasswordProtector& protector) {
  ConnectionSettings s;
  s.storeInFile = ini.readFlag(kSaveInternetSettings);
  if (!s.storeInFile) return s;
  s.activeEntry = ini.readText(kSaveInternetSettings, kActiveConnect);
  // The dialog shows the list only when the existing connection is not the choice.
  if (!s.usesExistingConnection()) readDialListAsActive(ini, s);
  readDialing(ini, s);
  if (readProxyServer(ini, s)) {
    s.proxyLogin = ini.readText(kSaveInternetSettings, kProxyLogin);
    const std::string stored = ini.readText(kSaveInternetSettings, kProxyPassword);
    auto password = protector.unprotect(stored);
    s.proxyPassword = password ? *password : stored;
  }
  return s;
}

Status saveConnectionDialogSettings(ProgramSettings& ini, const PasswordProtector& protector,
                                    const ConnectionSettings& s) {
  std::vector<std::pair<std::string, std::string>> values;
  if (s.usesExistingConnection()) {
    // Written whatever "param" says: the choice of the existing connection always holds.
    values.emplace_back(std::string(kActiveConnect), std::string(kExistingConnection));
    values.emplace_back(std::string(kCancelAutoping), s.skipConnectionCheck ? "1" : "0");
    if (s.storeInFile) appendDialList(values, {});
  } else if (s.storeInFile) {
    values.emplace_back(std::string(kDialBetween), std::to_string(s.dialInterval));
    values.emplace_back(std::string(kDialKol), std::to_string(s.dialAttempts));
    appendDialList(values, s.dialList);
    values.emplace_back(std::string(kActiveConnect), s.activeEntry);
  }
  if (s.storeInFile) {
    std::string protectedPassword;
    if (s.proxyEnabled && !s.proxyPassword.empty()) {
      auto sealed = protector.protect(s.proxyPassword);
      if (!sealed) return sealed.error();  // never written in clear
      protectedPassword = *sealed;
    }
    values.emplace_back(std::string(kProxy), s.proxyEnabled ? "1" : "0");
    values.emplace_back(std::string(kProxyName), s.proxyEnabled ? s.proxyHost : "");
    values.emplace_back(std::string(kProxyPort), std::to_string(s.proxyEnabled ? s.proxyPort : 0));
    values.emplace_back(std::string(kProxyLogin), s.proxyEnabled ? s.proxyLogin : "");
    values.emplace_back(std::string(kProxyPassword), protectedPassword);
  }
  if (values.empty()) return Status::success();
  return writeSection(ini, values);
}

Status saveInternetSettings(ProgramSettings& ini, ConnectionSettings& s) {
  std::vector<std::pair<std::string, std::string>> values;
  values.emplace_back(std::string(kParam), "1");
  values.emplace_back(std::string(kOldConnect), s.previousEntry);
  values.emplace_back(std::string(kActiveConnect), s.dialList.empty() ? s.activeEntry : s.dialList.front());
  appendDialList(values, s.dialList);
  if (dialsOut(s)) {
    if (s.dialInterval <= 0) s.dialInterval = kDefaultDialInterval;
    if (s.dialAttempts <= 0) s.dialAttempts = kDefaultDialAttempts;
    values.emplace_back(std::string(kDialBetween), std::to_string(s.dialInterval));
    values.emplace_back(std::string(kDialKol), std::to_string(s.dialAttempts));
  } else {
    values.emplace_back(std::string(kCancelAutoping), s.skipConnectionCheck ? "1" : "0");
  }
  values.emplace_back(std::string(kProxy), s.proxyEnabled ? "1" : "0");
  if (s.proxyEnabled) {
    values.emplace_back(std::string(kProxyName), s.proxyHost);
    values.emplace_back(std::string(kProxyPort), std::to_string(s.proxyPort));
  }
  return writeSection(ini, values);
}

}  // namespace korvex::settings
