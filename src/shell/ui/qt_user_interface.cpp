/*
 * Carries the core's UserInterface calls to the main window. Every text from the core passes
 * through displayText with the window's language before it reaches a control. A message request
 * becomes a QMessageBox unless a responder is set, and a posted task becomes a queued call on this
 * object's thread. The dispatcher timer only calls the tick handler, and a request to start or
 * stop it from another thread is moved onto this object's thread. The state-change handler runs
 * after each posted task and before each message.
 */
#include "shell/ui/qt_user_interface.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>

#include "shell/ui/display_text.h"
#include "shell/ui/main_window.h"

namespace korvex::shell {
namespace {

constexpr int kDispatcherIntervalMs = 1000;

QMessageBox::Icon iconOf(MessageKind kind) {
  switch (kind) {
    case MessageKind::Information: return QMessageBox::Information;
    case MessageKind::Warning: return QMessageBox::Warning;
    case MessageKind::Error: return QMessageBox::Critical;
    case MessageKind::Confirmation: return QMessageBox::Question;
  }
  // Reached only by a value outside the named kinds.
  return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons buttonsOf(MessageButtons buttons) {
  switch (buttons) {
    case MessageButtons::Ok: return QMessageBox::Ok;
    case MessageButtons::OkCancel: return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo: return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel: return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
  }
  // Reached only by a value outside the named button sets.
  return QMessageBox::Ok;
}

// Maps the code that exec returned: Cancel, Yes and No map to their own answers, and any other
// code, Ok included, counts as Ok.
MessageAnswer answerOf(int button) {
  switch (button) {
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    default: return MessageAnswer::Ok;
  }
}

}  // namespace

QtUserInterface::QtUserInterface(MainWindow& window) : m_window(window) {
  m_dispatcherTimer.setInterval(kDispatcherIntervalMs);
  // A tick does nothing until setTickHandler has been called.
  connect(&m_dispatcherTimer, &QTimer::timeout, this, [this] {
    if (m_tickHandler) m_tickHandler();
  });
}

// Every setter that shows core text goes through here; the local path in addDownloadedFile is the
// one text converted with fromStdString instead.
QString QtUserInterface::display(const std::string& text) const { return displayText(text, m_window.languageName()); }

void QtUserInterface::setStatusPanel(int panel, const std::string& text) { m_window.setStatusPanelText(panel, display(text)); }

void QtUserInterface::setProgress(int percent) { m_window.setStatusProgress(percent); }

void QtUserInterface::setCaption(const std::string& caption) { m_window.setWindowTitle(display(caption)); }

void QtUserInterface::setStreamCell(int slot, StreamColumn column, const std::string& text) {
  m_window.setStreamCellText(slot, column, display(text));
}

void QtUserInterface::setStreamProgress(int slot, int percent) { m_window.setStreamProgressValue(slot, percent); }

void QtUserInterface::setStreamRows(const std::vector<std::string>& captions) {
  QStringList shown;
  for (const auto& caption : captions) shown << display(caption);
  m_window.setStreamRowCaptions(shown);
}

void QtUserInterface::addDownloadedFile(const std::string& address, const std::string& localPath, std::int64_t size) {
  m_window.addDownloadedFileRow(display(address), QString::fromStdString(localPath), size);
}

void QtUserInterface::clearDownloadedFiles() { m_window.clearDownloadedFileRows(); }

MessageAnswer QtUserInterface::showMessage(MessageKind kind, const std::string& text, MessageButtons buttons) {
  QString shown = display(text);
  // The handler runs even when a responder answers, so tests see the same state refresh that a
  // shown box would cause.
  if (m_stateChangeHandler) m_stateChangeHandler();
  // The responder gets the converted text, and no box is built.
  if (m_responder) return m_responder(kind, shown, buttons);
  QMessageBox box(iconOf(kind), m_window.windowTitle(), shown, buttonsOf(buttons), &m_window);
  box.setObjectName("messageBox");
  // The extras see the original 8-bit text, not the converted one, so they can match it as the
  // core wrote it.
  if (m_boxExtras) m_boxExtras(box, text);
  // Every question of the program (delete, overwrite, reset) offers its safe answer first.
  if (buttons == MessageButtons::YesNo || buttons == MessageButtons::YesNoCancel) box.setDefaultButton(QMessageBox::No);
  // The flag is set only while exec runs the box's own event loop.
  m_dialogOpen = true;
  int answer = box.exec();
  m_dialogOpen = false;
  return answerOf(answer);
}

void QtUserInterface::processPendingMessages() { QCoreApplication::processEvents(); }

void QtUserInterface::postToInterfaceThread(std::function<void()> task) {
  // A queued call on this object runs on the thread of its event loop, in posting order.
  QMetaObject::invokeMethod(
      this,
      [this, task = std::move(task)] {
        // The task runs first, so the state refresh that follows sees its result.
        task();
        if (m_stateChangeHandler) m_stateChangeHandler();
      },
      Qt::QueuedConnection);
}

void QtUserInterface::setDispatcherTimer(bool enabled) {
  // A timer may only be switched on its own thread; a call from elsewhere is handed over.
  if (QThread::currentThread() != thread()) {
    // The call re-posts itself; on the object's thread the check passes, and the second call
    // switches the timer.
    QMetaObject::invokeMethod(this, [this, enabled] { setDispatcherTimer(enabled); }, Qt::QueuedConnection);
    return;
  }
  if (enabled)
    m_dispatcherTimer.start();
  else
    m_dispatcherTimer.stop();
}

}  // namespace korvex::shell
