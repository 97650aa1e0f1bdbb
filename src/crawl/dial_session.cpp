// Dialling, redial, the dial list, the watch and the hang-up; see dial_session.h.
#include "crawl/dial_session.h"
#include "common/language_texts.h"

#include <algorithm>
#include <condition_variable>
#include <utility>

namespace korvex::crawl {
namespace {

// Waits `length`, or less when a stop is asked for; true when the full wait passed.
bool pause(std::stop_token stop, std::chrono::milliseconds length) {
  std::mutex mutex;
  std::condition_variable_any wake;
  std::unique_lock lock(mutex);
  // The predicate never holds, so wait_for returns false whether the time ran out or a stop was
  // asked for; the stop flag alone tells the two apart.
  return !wake.wait_for(lock, stop, length, [] { return false; }) && !stop.stop_requested();
}

}  // namespace

DialSession::DialSession(net::Dialler& dialler, UserInterface& ui, TextLookup text,
                         settings::ConnectionSettings& settings, DialEvents events)
    : m_dialler(dialler), m_ui(ui), m_text(std::move(text)), m_settings(settings), m_events(std::move(events)) {}

// Raising the generation makes every task still posted to the interface thread skip itself. The
// two jthread members then request stop and join as they are destroyed, so a dial under way is
// waited out.
DialSession::~DialSession() {
  ++*m_generation;
  dropPassword();
}

void DialSession::post(std::function<void()> task) {
  auto generation = m_generation;
  const int expected = generation->load();
  // The generation is copied by value along with the shared counter, so a later cancel or
  // destruction is seen even after this object is gone.
  m_ui.postToInterfaceThread([generation, expected, task = std::move(task)] {
    if (generation->load() == expected) task();
  });
}

void DialSession::begin(std::string password) {
  // Cancelling first disowns any earlier dial, redial wait or watch before the new password is
  // stored.
  cancel();
  m_attemptNo = 1;
  m_password = std::move(password);
  // The entry is remembered because advancing the dial list changes activeEntry, and dialNow then
  // dials without this password.
  m_passwordEntry = m_settings.activeEntry;
  dialNow();
}

void DialSession::dialNow() {
  const std::string entry = m_settings.activeEntry;
  m_dialling = true;
  m_dialledEntry = entry;
  m_ui.setStatusPanel(1, text(texts::kDialling) + entry + "... ");
  m_ui.processPendingMessages();
  // The password typed for another entry of the list is not this entry's.
  std::string password = entry == m_passwordEntry ? m_password : std::string();
  auto generation = m_generation;
  const int expected = generation->load();
  net::Dialler* dialler = &m_dialler;
  UserInterface* ui = &m_ui;
  TextLookup lookup = m_text;
  // Move-assigning a jthread requests stop on the previous thread and joins it; the dial call does
  // not watch the token, so a previous dial still running is waited for here.
  m_worker = std::jthread([this, dialler, ui, entry, password = std::move(password), generation, expected,
                           lookup]() mutable {
    // Each stage shows in panel 1 as the dialler tells of it.
    auto progress = [ui, generation, expected, entry, lookup](net::DialProgress stage) {
      // One of three texts is picked by stage, and every other stage shares the last.
      const int text = stage == net::DialProgress::Authenticating ? 55
                       : stage == net::DialProgress::Registering  ? 56
                                                                  : 57;
      ui->postToInterfaceThread([ui, generation, expected, entry, lookup, text] {
        if (generation->load() == expected) ui->setStatusPanel(1, lookup(texts::kDialling) + entry + lookup(1, text));
      });
    };
    net::DialResult result = dialler->dial(entry, password, progress);
    // The worker's own copy of the password is overwritten as soon as the dialler no longer needs
    // it.
    std::fill(password.begin(), password.end(), '\0');
    ui->postToInterfaceThread([this, generation, expected, result = std::move(result)] {
      // The generation check means an outcome from a cancelled or superseded dial is dropped.
      if (generation->load() == expected) onOutcome(result);
    });
  });
}

void DialSession::onOutcome(const net::DialResult& result) {
  using net::DialOutcome;
  switch (result.outcome) {
    case DialOutcome::Connected:
      m_dialling = false;
      m_attemptNo = 1;
      dropPassword();
      m_events.connected();
      return;
    case DialOutcome::Busy:
    case DialOutcome::NoAnswer:
    case DialOutcome::NegotiationFailed:
      // With dialAttempts 3, failures raise the number to 2 and 3 (redial), then 4, which moves to
      // the next list entry at attempt 1 or, with no list, stops.
      ++m_attemptNo;
      if (m_attemptNo <= m_settings.dialAttempts) {
        scheduleRedial();
      } else if (!m_settings.dialList.empty()) {
        m_settings.advanceDialList();
        m_attemptNo = 1;
        scheduleRedial();
      } else {
        m_dialling = false;
        m_ui.processPendingMessages();
        m_ui.setStatusPanel(1, text(texts::kStoppingTheProject));
        m_attemptNo = 0;
        m_events.attemptsUsedUp();
      }
      // Returning here skips the common tail, so m_dialledEntry and the password are kept.
      return;
    case DialOutcome::NoDialTone:
      m_dialling = false;
      m_ui.setStatusPanel(1, text(texts::kNoDialTone));
      m_ui.showMessage(MessageKind::Error, text(texts::kNoDialTonePleaseCheckThat), MessageButtons::Ok);
      break;
    case DialOutcome::PortUnavailable:
    case DialOutcome::AlreadyDialling:
      m_dialling = false;
      m_ui.setStatusPanel(1, text(texts::kPortNotAvailable));
      m_ui.showMessage(MessageKind::Error, text(texts::kTheModemPortIsNotAvailable) + (result.text.empty() ? "" : "\r\n" + result.text),
                       MessageButtons::Ok);
      break;
    case DialOutcome::NeedsLogIn:
      m_dialling = false;
      m_ui.setStatusPanel(1, text(texts::kNotConnected));
      m_ui.showMessage(MessageKind::Error, text(texts::kTheConnectionHasNoStoredUser) + " (" + m_dialledEntry + ")", MessageButtons::Ok);
      break;
    case DialOutcome::Failed:
      m_dialling = false;
      m_ui.setStatusPanel(1, text(texts::kNotConnected));
      m_ui.showMessage(MessageKind::Error, text(texts::kTheConnectionCouldNotBeDialled) + " " + result.text, MessageButtons::Ok);
      break;
  }
  // No connection was made: nothing to hang up later.
  m_dialledEntry.clear();
  dropPassword();
  m_events.failed();
}

void DialSession::scheduleRedial() {
  // A negative interval counts as 0. With the default second and an interval of 30, the pause is
  // 30000 ms.
  const int seconds = std::max(m_settings.dialInterval, 0);
  m_ui.setStatusPanel(1, text(texts::kRediallingIn) + std::to_string(seconds) + text(texts::kS));
  const auto length = m_second * seconds;
  auto generation = m_generation;
  const int expected = generation->load();
  UserInterface* ui = &m_ui;
  m_worker = std::jthread([this, ui, length, generation, expected](std::stop_token stop) {
    // A cancel ends the pause early and nothing is posted.
    if (!pause(stop, length)) return;
    ui->postToInterfaceThread([this, generation, expected] {
      if (generation->load() == expected) dialNow();
    });
  });
}

void DialSession::cancel() {
  // Raising the generation first drops any outcome or redial already posted. The stop request only
  // cuts short a redial pause, not a dial call.
  ++*m_generation;
  m_dialling = false;
  if (m_worker.joinable()) m_worker.request_stop();
  stopWatch();
  dropPassword();
}

void DialSession::hangUp() {
  if (m_dialledEntry.empty()) return;
  // The entry is cleared before the blocking call, so a second hangUp does nothing.
  const std::string entry = std::exchange(m_dialledEntry, std::string());
  (void)m_dialler.hangUp(entry);
}

void DialSession::startWatch() {
  stopWatch();
  auto generation = m_generation;
  const int expected = generation->load();
  net::Dialler* dialler = &m_dialler;
  UserInterface* ui = &m_ui;
  // The lower bound keeps the loop from spinning when the second length is set to zero.
  const auto period = std::max(m_second, std::chrono::milliseconds(1));
  m_watch = std::jthread([this, dialler, ui, period, generation, expected](std::stop_token stop) {
    while (pause(stop, period)) {
      if (dialler->online()) continue;
      ui->postToInterfaceThread([this, generation, expected] {
        // The watch posts only once, at the first offline reading, then ends. stopWatch joins and
        // so leaves m_watch not joinable, which drops a report posted before it.
        if (generation->load() == expected && m_watch.joinable()) m_events.connectionLost();
      });
      return;
    }
  });
}

void DialSession::stopWatch() {
  if (!m_watch.joinable()) return;
  m_watch.request_stop();
  m_watch.join();
}

void DialSession::dropPassword() {
  // The characters are overwritten first because clear keeps the buffer, and its old contents
  // would otherwise stay in memory.
  std::fill(m_password.begin(), m_password.end(), '\0');
  m_password.clear();
  m_passwordEntry.clear();
}

}  // namespace korvex::crawl
