// The clipboard watch: when the user copies a web address while the program is idle and
// no project dialog is open, the address is handed to the new site project command.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

#include "settings/program_settings.h"

class QClipboard;

namespace korvex::shell {

// The address a copied text stands for: the text, when it is shorter than 200 characters
// and "http" or "www" (any letter case) first occurs within its first 20 characters;
// surrounding white space is dropped. Nothing otherwise.
std::optional<QString> copiedAddress(const QString& text);

class ClipboardWatch : public QObject {
  Q_OBJECT
 public:
  struct Hooks {
    std::function<bool()> crawlRunning;               // a crawl runs: the program is not idle
    std::function<void(const QString&)> openAddress;  // brings the window up with the dialog
  };

  // Watches `clipboard` (the application's, or a test's own text source through
  // onClipboardText). `settings` outlives the watch. Interface thread.
  ClipboardWatch(const settings::ProgramSettings& settings, Hooks hooks, QClipboard* clipboard, QObject* parent = nullptr);

  // Set while a project dialog or the queue manager is open; any modal window that is
  // open pauses the watch as well.
  void setPaused(bool paused) { m_paused = paused; }
  bool paused() const;

  // One change of the clipboard holding `text`: reads "show buffer" and acts on the text.
  // Returns true when the address was handed on.
  bool onClipboardText(const QString& text);

 private:
  const settings::ProgramSettings& m_settings;
  Hooks m_hooks;
  bool m_paused = false;
};

// Pauses a watch for the life of a dialog.
class ClipboardWatchPause {
 public:
  explicit ClipboardWatchPause(ClipboardWatch* watch) : m_watch(watch) {
    if (m_watch) m_watch->setPaused(true);
  }
  ~ClipboardWatchPause() {
    if (m_watch) m_watch->setPaused(false);
  }
  ClipboardWatchPause(const ClipboardWatchPause&) = delete;
  ClipboardWatchPause& operator=(const ClipboardWatchPause&) = delete;

 private:
  ClipboardWatch* m_watch;
};

}  // namespace korvex::shell
