// A dial-up layer for tests: dial outcomes from a script, an online flag, a stored
// log-in, and a record of every call. Dials may be held until a hang-up releases them.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "net/dialler.h"

namespace korvex::test {

class FakeDialler : public net::Dialler {
 public:
  // The outcomes of the next dials, in order; afterwards every dial connects.
  void script(std::vector<net::DialOutcome> outcomes);
  // While held, a dial waits until hangUp (it then fails) or release.
  void holdDials(bool hold);
  void setOnline(bool online);
  void setLogIn(net::EntryLogIn login);
  void setAvailable(Status available);

  std::vector<std::string> dialledEntries() const;
  std::vector<std::string> passwords() const;  // the password of each dial ("" for none)
  std::vector<std::string> storedUserNames() const;
  int hangUps() const;
  int onlineQueries() const;
  bool dialWaiting() const;

  Status checkAvailable() override;
  Result<std::vector<net::PhoneBookEntry>> listEntries(bool allKinds) override;
  Result<net::EntryLogIn> readLogIn(const std::string& entry) override;
  Status storeUserName(const std::string& entry, const std::string& userName) override;
  // Reports every stage before it answers.
  net::DialResult dial(const std::string& entry, const std::string& password,
                       const net::DialProgressReport& progress = {}) override;
  Status hangUp(const std::string& entry) override;
  bool online() override;

 private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<net::DialOutcome> m_script;
  bool m_hold = false;
  bool m_waiting = false;
  int m_releases = 0;
  bool m_online = true;
  net::EntryLogIn m_login{"user", true};
  Status m_available;
  std::vector<std::string> m_dialled;
  std::vector<std::string> m_passwords;
  std::vector<std::string> m_userNames;
  int m_hangUps = 0;
  int m_onlineQueries = 0;
};

}  // namespace korvex::test
