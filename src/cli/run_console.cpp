/*
 * Turns the engine's interface calls into console output. Status texts feed one progress line,
 * stream-grid cells give per-document lines under --verbose, and messages go to stderr or are held
 * while a run begins. showProgress is the only writer of the progress line, and clearProgress
 * erases it before other output so that lines never mix. readableBytes and readableDuration format
 * the figures for the progress line and the summary.
 */
#include "cli/run_console.h"

#include <cstdio>

#include "common/control_characters.h"

namespace korvex::cli {
namespace {

// Drops each carriage return that directly precedes a line feed, so "a\r\nb" prints as "a\nb"; a
// lone "\r" is kept.
std::string withLineFeeds(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

// The localisation reports "TEXT  N/M" for each page: a count, not a new state.
bool isCountedState(const std::string& text) {
  // Example: "Page  3/10" gives the count "3/10", whose slash is neither first nor last and whose
  // other characters are digits, so true; "Page  /10" or "Page  3/x" give false.
  const auto space = text.rfind("  ");
  if (space == std::string::npos) return false;
  const std::string count = text.substr(space + 2);
  const auto slash = count.find('/');
  return slash != std::string::npos && slash > 0 && slash + 1 < count.size() &&
         count.find_first_not_of("0123456789/") == std::string::npos;
}

}  // namespace

RunConsole::RunConsole(std::string language, bool terminal, Verbosity verbosity)
    : ConsoleUserInterface(false), m_language(std::move(language)), m_terminal(terminal), m_verbosity(verbosity) {}

void RunConsole::setStatusPanel(int panel, const std::string& text) {
  if (panel != 1 || text.empty()) return;
  const std::string shown = consoleText(text);
  // Counted states go to the progress line without replacing m_state, so the state that prefixes
  // the counters line stays the last real state.
  if (isCountedState(text)) {
    showProgress(shown, false);
    return;
  }
  if (shown == m_state) return;
  m_state = shown;
  // --verbose prints every new state, a document's failure reason among them.
  if (m_verbosity == Verbosity::Verbose) {
    printLine(shown);
    return;
  }
  // A log gets the counts once a second at most; a state alone is no news there.
  if (m_terminal) showProgress(shown, false);
}

void RunConsole::setStreamCell(int slot, StreamColumn column, const std::string& text) {
  if (slot < 0 || slot >= static_cast<int>(m_rowAddress.size())) return;
  if (column == StreamColumn::Address) {
    m_rowAddress[static_cast<std::size_t>(slot)] = text;
    return;
  }
  if (column != StreamColumn::State || m_verbosity != Verbosity::Verbose) return;
  // The first state after the request's ends the document (downloaded, updated, kept,
  // failed, refused, timed out); the row's later states belong to no document.
  std::string& address = m_rowAddress[static_cast<std::size_t>(slot)];
  // A row with no address waiting, or a state that only says the request is under way, prints
  // nothing. Clearing the address after printing keeps the row's later states from repeating the
  // document.
  if (address.empty() || text.empty() || text == m_requestingText) return;
  clearProgress();
  std::printf("%s  %s\n", consoleText(text).c_str(), escapeControlCharacters(address).c_str());
  std::fflush(stdout);
  address.clear();
}

MessageAnswer RunConsole::showMessage(MessageKind kind, const std::string& text, MessageButtons buttons) {
  // An Information message is dropped under --quiet, or when it is the completion text that the
  // summary reports anyway; other kinds are printed.
  const bool quietAbout = kind == MessageKind::Information &&
                          (m_verbosity == Verbosity::Quiet || (!m_completionText.empty() && text == m_completionText));
  if (m_holding) {
    m_held.push_back(text);
  } else if (!quietAbout) {
    clearProgress();
    std::fprintf(stderr, "%s\n", escapeControlCharacters(withLineFeeds(consoleText(text)), true).c_str());
  }
  // With nobody to answer, Ok and OkCancel get Ok, and every other button set gets No.
  return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok : MessageAnswer::No;
}

void RunConsole::processPendingMessages() {
  runPostedTasks();
  // The stop hook runs only when both functions are set and stopAsked returns true; beginRun sets
  // them while Start works and clears them afterwards.
  if (m_stop && m_stopAsked && m_stopAsked()) m_stop();
}

void RunConsole::releaseMessages(bool show) {
  // m_holding is cleared before the held texts are replayed, or showMessage would hold them again.
  // The swap empties m_held, so a second release repeats nothing. The texts are replayed as
  // warnings, so --quiet does not hide them.
  m_holding = false;
  std::vector<std::string> held;
  held.swap(m_held);
  if (show)
    for (const auto& text : held) showMessage(MessageKind::Warning, text, MessageButtons::Ok);
}

void RunConsole::showCounters(const model::CrawlCounters& c) {
  // Bytes per second are bytesReceived over elapsedSec, and 0 before the first whole second; the
  // size shown is bytesRun.
  const long long rate = c.elapsedSec > 0 ? static_cast<long long>(c.bytesReceived / c.elapsedSec) : 0;
  std::string line = m_state + "  files " + std::to_string(c.filesDone) + "  queue " + std::to_string(c.toFetchCount) +
                     "  " + readableDuration(c.elapsedSec) + "  " + readableBytes(c.bytesRun) + "  " +
                     readableBytes(rate) + "/s";
  showProgress(line, false);
}

void RunConsole::showProgress(const std::string& line, bool force) {
  // An unchanged line is not written again, and --quiet shows no progress at all.
  if (m_verbosity == Verbosity::Quiet || line == m_lastLine) return;
  if (m_terminal) {
    std::printf("\r\033[K%s", line.c_str());
    m_progressShown = true;
  } else {
    const auto now = std::chrono::steady_clock::now();
    // In a log the first line is always written, because m_lastLogLine still holds its default.
    // Later lines are written only once kLogInterval has passed, unless forced.
    if (!force && m_lastLogLine != std::chrono::steady_clock::time_point{} && now - m_lastLogLine < kLogInterval)
      return;
    m_lastLogLine = now;
    std::printf("%s\n", line.c_str());
  }
  m_lastLine = line;
  std::fflush(stdout);
}

void RunConsole::clearProgress() {
  if (!m_progressShown) return;
  std::printf("\r\033[K");
  std::fflush(stdout);
  m_progressShown = false;
  m_lastLine.clear();
}

void RunConsole::printLine(const std::string& text) {
  clearProgress();
  std::printf("%s\n", text.c_str());
  std::fflush(stdout);
}

std::string readableBytes(std::int64_t bytes) {
  const char* units[] = {"B", "kB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  int unit = 0;
  // Steps of 1000 up to TB: 1500000 becomes 1.5 after two divisions, giving "1.5 MB". Under 1000
  // the exact count is printed, as in "812 B".
  while (value >= 1000.0 && unit < 4) {
    value /= 1000.0;
    ++unit;
  }
  char text[32];
  if (unit == 0) std::snprintf(text, sizeof text, "%lld B", static_cast<long long>(bytes));
  else std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

std::string readableDuration(std::int64_t seconds) {
  char text[32];
  // 3725 seconds give "1:02:05"; 125 give "2:05".
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

}  // namespace korvex::cli
