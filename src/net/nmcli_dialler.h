// The dial-up layer over NetworkManager's command-line tool: entries are its connections,
// `nmcli connection up` dials, `nmcli connection down` hangs up, `nmcli networking
// connectivity` says whether the machine is online. Every call is an argument vector
// with a time limit; a password is handed over in a private 0600 file, never in the
// argument list.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "net/dialler.h"

namespace korvex::net {

// Splits a line of nmcli's terse output at its unescaped ":" and undoes "\:" and "\\".
std::vector<std::string> splitTerseLine(std::string_view line);
// How an nmcli dial ended, from its exit code and what it printed.
DialResult classifyDialOutput(int exitCode, std::string_view output);
// The stage of a dial told by `nmcli -t -f STATE general` ("connecting", "connected
// (site only)", "connected"); nothing for the other states.
std::optional<DialProgress> progressOfState(std::string_view state);

class NmcliDialler : public Dialler {
 public:
  // `program`: the nmcli to run (a name looked up in PATH, or a path).
  explicit NmcliDialler(std::string program = "nmcli", std::chrono::seconds dialWait = std::chrono::seconds(90));

  Status checkAvailable() override;
  Result<std::vector<PhoneBookEntry>> listEntries(bool allKinds) override;
  Result<EntryLogIn> readLogIn(const std::string& entry) override;
  Status storeUserName(const std::string& entry, const std::string& userName) override;
  DialResult dial(const std::string& entry, const std::string& password,
                  const DialProgressReport& progress = {}) override;
  Status hangUp(const std::string& entry) override;
  bool online() override;

 private:
  // Runs nmcli with `arguments` in the C locale; the exit code and the printed text.
  Result<int> run(const std::vector<std::string>& arguments, std::string& output,
                  std::chrono::seconds limit = std::chrono::seconds(15)) const;
  // The setting that holds an entry's log-in ("gsm", "pppoe", ...), from its type.
  Result<std::string> loginSetting(const std::string& entry) const;

  std::string m_program;
  std::chrono::seconds m_dialWait;
};

}  // namespace korvex::net
