// What korvex-cli shows while a project runs. On a terminal one line rewrites itself
// (the state, then the counts of the crawl, then the localisation's count); in a log (not
// a terminal) such a line is written at most every few seconds. --quiet leaves errors and
// the summary; --verbose adds a line for every document with its outcome.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "cli/cli_session.h"
#include "model/url_queue.h"

namespace korvex::cli {

enum class Verbosity { Quiet, Normal, Verbose };

class RunConsole : public ConsoleUserInterface {
 public:
  // `terminal`: stdout is a terminal; `language`: the interface language's name.
  RunConsole(std::string language, bool terminal, Verbosity verbosity);

  void setCompletionText(std::string text) { m_completionText = std::move(text); }
  // The stream state shown while a document's request is under way (not an outcome).
  void setRequestingText(std::string text) { m_requestingText = std::move(text); }
  void setStatusPanel(int panel, const std::string& text) override;
  void setStreamCell(int slot, StreamColumn column, const std::string& text) override;
  MessageAnswer showMessage(MessageKind kind, const std::string& text, MessageButtons buttons) override;

  // Once a second while the crawl runs: the counts of the progress line.
  void showCounters(const model::CrawlCounters& counters);
  // Pending events during the core's long work: the posted tasks run, and `stop` runs
  // when `stopAsked` says a stop signal came (Start uses it while the start page loads).
  void processPendingMessages() override;
  void setStopHook(std::function<void()> stop, std::function<bool()> stopAsked) {
    m_stop = std::move(stop);
    m_stopAsked = std::move(stopAsked);
  }
  // While the run begins, messages are held: when it cannot begin, one line says why.
  void holdMessages() { m_holding = true; }
  void releaseMessages(bool show);
  // Ends the progress line so that the next output starts on a clean line.
  void clearProgress();
  // Prints a line of the command's own (summary, notes) on stdout.
  void printLine(const std::string& text);

  // A state text of the engine's language (8-bit) as the console shows it.
  std::string consoleText(const std::string& text) const { return toConsoleText(text, m_language); }
  // The interval between two progress lines in a log.
  static constexpr std::chrono::seconds kLogInterval{5};

 private:
  void showProgress(const std::string& line, bool force);

  std::string m_language;
  bool m_terminal;
  Verbosity m_verbosity;
  std::string m_completionText;
  std::string m_requestingText;
  std::string m_state;           // the last state text (panel 1), console form
  std::string m_lastLine;        // the progress line last shown
  bool m_progressShown = false;  // a terminal line waits to be rewritten
  std::chrono::steady_clock::time_point m_lastLogLine{};
  std::vector<std::string> m_rowAddress = std::vector<std::string>(15);  // the stream grid's address column
  std::function<void()> m_stop;
  std::function<bool()> m_stopAsked;
  bool m_holding = false;
  std::vector<std::string> m_held;
};

// "1.5 MB", "812 B": a byte count as people read it.
std::string readableBytes(std::int64_t bytes);
// "m:ss", or "h:mm:ss" from an hour on.
std::string readableDuration(std::int64_t seconds);

}  // namespace korvex::cli
