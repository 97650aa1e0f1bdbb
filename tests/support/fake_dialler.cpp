/*
 * Implements the dialler interface from in-memory state held behind one mutex: setters shape the
 * answers, each call is recorded, and getters return copies. dial is the only call that can block.
 * While dials are held it waits on m_changed until hangUp raises the hang-up count or
 * holdDials(false) raises the release count, comparing both against values it noted on entry.
 * Scripted outcomes are used front first, and an empty script connects.
 */
#include "support/fake_dialler.h"

namespace korvex::test {

void FakeDialler::script(std::vector<net::DialOutcome> outcomes) {
  std::lock_guard lock(m_mutex);
  // Replaces any outcomes still left rather than appending to them.
  m_script.assign(outcomes.begin(), outcomes.end());
}

void FakeDialler::holdDials(bool hold) {
  std::lock_guard lock(m_mutex);
  m_hold = hold;
  // A counter instead of the flag lets a waiting dial see a release even when holding is switched
  // on again before it wakes.
  if (!hold) ++m_releases;
  m_changed.notify_all();
}

void FakeDialler::setOnline(bool online) {
  std::lock_guard lock(m_mutex);
  m_online = online;
}

void FakeDialler::setLogIn(net::EntryLogIn login) {
  std::lock_guard lock(m_mutex);
  m_login = std::move(login);
}

void FakeDialler::setAvailable(Status available) {
  std::lock_guard lock(m_mutex);
  m_available = std::move(available);
}

std::vector<std::string> FakeDialler::dialledEntries() const {
  std::lock_guard lock(m_mutex);
  return m_dialled;
}
std::vector<std::string> FakeDialler::passwords() const {
  std::lock_guard lock(m_mutex);
  return m_passwords;
}
std::vector<std::string> FakeDialler::storedUserNames() const {
  std::lock_guard lock(m_mutex);
  return m_userNames;
}
int FakeDialler::hangUps() const {
  std::lock_guard lock(m_mutex);
  return m_hangUps;
}
int FakeDialler::onlineQueries() const {
  std::lock_guard lock(m_mutex);
  return m_onlineQueries;
}
bool FakeDialler::dialWaiting() const {
  std::lock_guard lock(m_mutex);
  return m_waiting;
}

Status FakeDialler::checkAvailable() {
  std::lock_guard lock(m_mutex);
  return m_available;
}

Result<std::vector<net::PhoneBookEntry>> FakeDialler::listEntries(bool allKinds) {
  // The entries are fixed and do not depend on any state; allKinds adds the wired entry.
  std::vector<net::PhoneBookEntry> entries{{"Mobile", "gsm"}, {"DSL", "pppoe"}};
  if (allKinds) entries.push_back({"Wired", "802-3-ethernet"});
  return entries;
}

Result<net::EntryLogIn> FakeDialler::readLogIn(const std::string&) {
  std::lock_guard lock(m_mutex);
  return m_login;
}

Status FakeDialler::storeUserName(const std::string&, const std::string& userName) {
  std::lock_guard lock(m_mutex);
  m_userNames.push_back(userName);
  // The stored name also becomes the one readLogIn returns from then on.
  m_login.userName = userName;
  return Status::success();
}

net::DialResult FakeDialler::dial(const std::string& entry, const std::string& password,
                                  const net::DialProgressReport& progress) {
  // Progress is reported before the lock is taken, so a callback may call the getters without
  // deadlocking.
  if (progress) {
    for (auto stage : {net::DialProgress::Authenticating, net::DialProgress::Registering, net::DialProgress::Registered})
      progress(stage);
  }
  std::unique_lock lock(m_mutex);
  m_dialled.push_back(entry);
  m_passwords.push_back(password);
  if (m_hold) {
    m_waiting = true;
    const int hangUps = m_hangUps;
    const int releases = m_releases;
    // Example: the hang-up count is 2 on entry and a hangUp makes it 3, so the dial fails; a
    // release without any hang-up falls through to the script.
    m_changed.wait(lock, [&] { return m_hangUps != hangUps || m_releases != releases; });
    m_waiting = false;
    // A held dial ended by a hang-up uses up no scripted outcome.
    if (m_hangUps != hangUps) return {net::DialOutcome::Failed, "hung up while dialling"};
  }
  if (m_script.empty()) return {net::DialOutcome::Connected, ""};
  const net::DialOutcome outcome = m_script.front();
  m_script.pop_front();
  return {outcome, "scripted"};
}

Status FakeDialler::hangUp(const std::string&) {
  std::lock_guard lock(m_mutex);
  ++m_hangUps;
  m_changed.notify_all();
  return Status::success();
}

bool FakeDialler::online() {
  std::lock_guard lock(m_mutex);
  // Every query is counted, even when the answer has not changed.
  ++m_onlineQueries;
  return m_online;
}

}  // namespace korvex::test
