// The dial-up layer: phone-book entries that can be dialled and hung up, their stored
// log-in, and whether the machine is online. The real one speaks to NetworkManager
// (nmcli_dialler.h); tests use a scripted fake.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/result.h"

namespace korvex::net {

// How a dial attempt ended.
enum class DialOutcome {
  Connected,
  Busy,               // the line was busy
  NoAnswer,           // no answer / no carrier / the attempt timed out
  NegotiationFailed,  // the link came up but its protocol negotiation failed
  NoDialTone,
  PortUnavailable,    // the modem or device is missing or taken
  AlreadyDialling,    // the entry is being dialled already
  NeedsLogIn,         // the entry asked for a user name or password it was not given
  Failed,             // anything else; the text says what
};

// What a dial under way has reached, as far as the dialler can tell.
enum class DialProgress {
  Authenticating,  // the link is being set up and the log-in checked
  Registering,     // the link is up; the network is being reached
  Registered,      // the network answers
};
using DialProgressReport = std::function<void(DialProgress)>;

struct DialResult {
  DialOutcome outcome = DialOutcome::Failed;
  std::string text;  // the dialler's own description of a failure
};

struct PhoneBookEntry {
  std::string name;
  std::string kind;  // "gsm", "cdma", "bluetooth", "pppoe", "vpn", ...
};

struct EntryLogIn {
  std::string userName;
  bool passwordStored = false;
};

class Dialler {
 public:
  virtual ~Dialler() = default;

  // Whether dialling can work at all: the tool is installed and its service runs.
  // Errors: Unsupported (tool missing), Refused (service not running).
  virtual Status checkAvailable() = 0;
  // The entries a user would dial (mobile, PPPoE, VPN ...); with `allKinds` every entry.
  virtual Result<std::vector<PhoneBookEntry>> listEntries(bool allKinds) = 0;
  // The entry's stored user name and whether a password is stored.
  virtual Result<EntryLogIn> readLogIn(const std::string& entry) = 0;
  // Stores the user name in the entry.
  virtual Status storeUserName(const std::string& entry, const std::string& userName) = 0;
  // Dials and waits until the connection is up or has failed. A non-empty `password` is
  // used for this connection only and never stored. `progress` (may be empty) hears of
  // the stages on the calling thread. May be called on any thread; blocks.
  virtual DialResult dial(const std::string& entry, const std::string& password,
                          const DialProgressReport& progress = {}) = 0;
  // Takes the entry's connection down and waits for it. Blocks.
  virtual Status hangUp(const std::string& entry) = 0;
  // Whether the machine has a connection to the Internet. Any thread.
  virtual bool online() = 0;
};

}  // namespace korvex::net
