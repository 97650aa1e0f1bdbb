// The one interface through which the core shows anything. Front ends implement it: the
// Qt main window, the command line, and a recording fake in the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korvex {

enum class MessageKind { Information, Warning, Error, Confirmation };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

// Columns of a stream grid row (one row per download slot).
enum class StreamColumn { Address = 0, Progress = 1, State = 2 };

// Texts are 8-bit core text; the front end converts them for display.
// Unless stated otherwise, a method is called on the interface thread only.
class UserInterface {
 public:
  virtual ~UserInterface() = default;

  // Status bar panels 1..5 (1 state text, 2 counts, 3 run time, 4 bytes, 5 rate).
  virtual void setStatusPanel(int panel, const std::string& text) = 0;
  // The progress bar over status panel 2; a negative percent hides it.
  virtual void setProgress(int percent) = 0;
  // The main window's caption.
  virtual void setCaption(const std::string& caption) = 0;

  // The stream grid: text cells and the progress column of row `slot` (0..14).
  virtual void setStreamCell(int slot, StreamColumn column, const std::string& text) = 0;
  virtual void setStreamProgress(int slot, int percent) = 0;
  // Rebuilds the stream grid with one row per caption (empty: no rows). Front ends without
  // a grid ignore it.
  virtual void setStreamRows(const std::vector<std::string>& captions) { (void)captions; }

  // The downloaded-files list.
  virtual void addDownloadedFile(const std::string& address, const std::string& localPath,
                                 std::int64_t size) = 0;
  virtual void clearDownloadedFiles() = 0;

  // A message box; returns the user's answer (a front end without a user answers the
  // default the caller names: Ok for Ok boxes, No for questions).
  virtual MessageAnswer showMessage(MessageKind kind, const std::string& text,
                                    MessageButtons buttons) = 0;

  // Lets the front end handle its pending events during long work on its thread.
  virtual void processPendingMessages() = 0;

  // Any thread: runs `task` on the interface thread, in posting order.
  virtual void postToInterfaceThread(std::function<void()> task) = 0;

  // Switches the one-second dispatcher timer on or off.
  virtual void setDispatcherTimer(bool enabled) = 0;
};

}  // namespace korvex
