// How the program reaches the Internet: the dial-up entry (or the existing connection),
// the dial list with its attempts and pause, and the proxy. Held in memory by the front
// end, kept in the section "save internet settings" of korvex.ini when "param" is set.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "common/result.h"

namespace korvex::settings {

class PasswordProtector;
class ProgramSettings;

inline constexpr std::size_t kMaxDialListEntries = 100;
inline constexpr int kDefaultDialAttempts = 10;
inline constexpr int kDefaultDialInterval = 5;

struct ConnectionSettings {
  bool storeInFile = false;
  // The entry to dial; kExistingConnection ("#") when the machine is already online;
  // empty when no connection has been chosen.
  std::string activeEntry;
  std::string previousEntry;
  std::vector<std::string> dialList;  // at most kMaxDialListEntries, tried in turn
  int dialListPos = 1;                // 1-based position of activeEntry in dialList
  int dialAttempts = 0;
  int dialInterval = 0;  // seconds
  bool skipConnectionCheck = false;
  bool proxyEnabled = false;
  std::string proxyHost;
  long proxyPort = 0;
  std::string proxyLogin;
  std::string proxyPassword;  // in memory only; the file holds its protected form

  bool usesExistingConnection() const;
  // The next entry of the dial list becomes the active one (after the last, the first);
  // nothing happens without a list.
  void advanceDialList();
};

// At program start: the entry, the dial list, attempts and pause, and the proxy's host
// and port (its log-in is read at each start). With "param" off: nothing configured.
ConnectionSettings loadConnectionSettings(const ProgramSettings& ini);

// What the connection dialog shows when it opens: everything of the file (with "param"
// off only storeInFile is read and the rest stays default). A stored proxy password that
// cannot be unprotected is taken as it stands (older files hold it in clear).
ConnectionSettings readConnectionDialogSettings(const ProgramSettings& ini, const PasswordProtector& protector);

// The connection dialog's OK. With storeInFile every value is written (the proxy
// password only in protected form); without it only the choice of the existing
// connection is written ("active connect" and "cancel autoping"). One replacement of the
// file. Errors: Io, or the protection's error (nothing is written then).
Status saveConnectionDialogSettings(ProgramSettings& ini, const PasswordProtector& protector,
                                    const ConnectionSettings& settings);

// The program-settings dialog's OK with "save internet settings" ticked: "param" set and
// the connection written as start-up reads it; unset attempts and pause get their
// defaults (in `settings` too). The proxy log-in is left as the connection dialog wrote it.
Status saveInternetSettings(ProgramSettings& ini, ConnectionSettings& settings);

}  // namespace korvex::settings
