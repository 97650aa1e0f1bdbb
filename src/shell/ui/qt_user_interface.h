// The core's user interface served by the main window: view changes go to the window's
// controls, messages become message boxes, and work posted from worker threads becomes
// queued calls on the interface thread. The dispatcher timer lives here.
#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

class QMessageBox;

#include "common/user_interface.h"

namespace korvex::shell {

class MainWindow;

class QtUserInterface : public QObject, public UserInterface {
  Q_OBJECT
 public:
  // `window` outlives the adapter. Everything but postToInterfaceThread runs on the
  // thread of the window.
  explicit QtUserInterface(MainWindow& window);

  void setStatusPanel(int panel, const std::string& text) override;
  void setProgress(int percent) override;
  void setCaption(const std::string& caption) override;
  void setStreamCell(int slot, StreamColumn column, const std::string& text) override;
  void setStreamProgress(int slot, int percent) override;
  void setStreamRows(const std::vector<std::string>& captions) override;
  void addDownloadedFile(const std::string& address, const std::string& localPath, std::int64_t size) override;
  void clearDownloadedFiles() override;
  MessageAnswer showMessage(MessageKind kind, const std::string& text, MessageButtons buttons) override;
  void processPendingMessages() override;
  void postToInterfaceThread(std::function<void()> task) override;
  void setDispatcherTimer(bool enabled) override;

  // What runs on every tick of the one-second dispatcher timer.
  void setTickHandler(std::function<void()> handler) { m_tickHandler = std::move(handler); }
  // What runs after every task posted from a worker and before every message box: the
  // window brings its command states up to date there.
  void setStateChangeHandler(std::function<void()> handler) { m_stateChangeHandler = std::move(handler); }
  bool dispatcherTimerActive() const { return m_dispatcherTimer.isActive(); }
  // The tick period; one second unless a test shortens it.
  void setDispatcherInterval(int milliseconds) { m_dispatcherTimer.setInterval(milliseconds); }

  // Answers messages without showing a box (tests, and runs without a screen); the
  // responder sees the text as the window would show it.
  using MessageResponder = std::function<MessageAnswer(MessageKind, const QString&, MessageButtons)>;
  void setMessageResponder(MessageResponder responder) { m_responder = std::move(responder); }

  // Adds buttons to a message box before it is shown (given the box and the 8-bit text);
  // the main window gives the completion message its folder buttons this way.
  using BoxExtras = std::function<void(QMessageBox& box, const std::string& text)>;
  void setMessageBoxExtras(BoxExtras extras) { m_boxExtras = std::move(extras); }
  // True when a responder answers the messages (no boxes are shown).
  bool answersWithoutBoxes() const { return static_cast<bool>(m_responder); }
  // Set while a message box is shown.
  bool dialogOpen() const { return m_dialogOpen; }

 private:
  QString display(const std::string& text) const;

  MainWindow& m_window;
  QTimer m_dispatcherTimer;
  std::function<void()> m_tickHandler;
  std::function<void()> m_stateChangeHandler;
  MessageResponder m_responder;
  BoxExtras m_boxExtras;
  bool m_dialogOpen = false;
};

}  // namespace korvex::shell
