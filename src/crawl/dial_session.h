// Dialling a connection for a run: attempts, the pause before a redial, turning through
// the dial list, the status texts of panel 1, the connection watch and the hang-up. The
// dialler's blocking calls run on a worker thread; every outcome is handed to the
// interface thread, where the events below are called.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "common/text_lookup.h"
#include "common/user_interface.h"
#include "net/dialler.h"
#include "settings/connection_settings.h"

namespace korvex::crawl {

// Called on the interface thread.
struct DialEvents {
  std::function<void()> connected;       // the connection is up: the crawl may begin
  std::function<void()> failed;          // dialling ended with a message: back to idle
  std::function<void()> attemptsUsedUp;  // every attempt failed and there is no list: Stop
  std::function<void()> connectionLost;  // the watch found the machine offline
};

class DialSession {
 public:
  // `dialler`, `ui` and `settings` outlive the session. Interface thread only.
  DialSession(net::Dialler& dialler, UserInterface& ui, TextLookup text, settings::ConnectionSettings& settings,
              DialEvents events);
  ~DialSession();  // ends the watch and the redial wait; waits for a dial under way
  DialSession(const DialSession&) = delete;
  DialSession& operator=(const DialSession&) = delete;

  // Dials settings.activeEntry, first attempt. A non-empty `password` (typed in the log-in
  // prompt) belongs to that entry and is used for its attempts until the connection
  // stands or the session is cancelled; then it is dropped.
  void begin(std::string password);
  // Stop: the redial wait and the watch end, a dial under way is disowned, the password
  // is dropped. Does not hang up.
  void cancel();
  // Hangs up the entry this session dialled, if any; blocks (bounded by the dialler).
  void hangUp();
  // The connection watch: asks the dialler once a second whether the machine is online.
  void startWatch();
  void stopWatch();

  bool dialling() const { return m_dialling; }
  int attemptNo() const { return m_attemptNo; }
  bool holdsPassword() const { return !m_password.empty(); }
  bool watching() const { return m_watch.joinable() && !m_watch.get_stop_token().stop_requested(); }

  // How long "a second" of the redial pause and the watch is (tests make it short).
  void setSecondLength(std::chrono::milliseconds length) { m_second = length; }

 private:
  void dialNow();
  void onOutcome(const net::DialResult& result);
  void scheduleRedial();
  void dropPassword();
  // Runs `task` on the interface thread unless the session was cancelled or ended since.
  void post(std::function<void()> task);
  std::string text(TextId id) const { return m_text(id); }

  net::Dialler& m_dialler;
  UserInterface& m_ui;
  TextLookup m_text;
  settings::ConnectionSettings& m_settings;
  DialEvents m_events;
  std::chrono::milliseconds m_second{1000};

  std::shared_ptr<std::atomic<int>> m_generation = std::make_shared<std::atomic<int>>(0);
  bool m_dialling = false;
  int m_attemptNo = 1;
  std::string m_password;
  std::string m_passwordEntry;  // the entry the password was typed for
  std::string m_dialledEntry;   // the entry to hang up
  std::jthread m_worker;
  std::jthread m_watch;
};

}  // namespace korvex::crawl
