// The main window's connection commands: the connection dialog TForm3 (tool button
// ToolButton13, menu item N47, F6) and the dial-up log-in prompt TForm10 that Start shows
// for a connection without a stored log-in.
#include <QAction>
#include <QToolButton>

#include "dialogs/connection_dialog.h"
#include "dialogs/dial_login_dialog.h"
#include "shell/ui/main_window.h"

namespace korvex::shell {

void MainWindow::connectConnectionCommands() {
  if (auto* item = findChild<QAction*>("N47"))
    connect(item, &QAction::triggered, this, [this] { openConnectionDialog(); });
  if (auto* button = findChild<QToolButton*>("ToolButton13"))
    connect(button, &QToolButton::clicked, this, [this] { openConnectionDialog(); });
}

void MainWindow::openConnectionDialog() {
  if (!m_connectionDialog)
    m_connectionDialog = new dialogs::ConnectionDialog(m_context, *m_ui, m_connection, m_context.dialler.get(), this);
  m_connectionDialog->openFromCommand();
}

std::optional<crawl::DialLogIn> MainWindow::askDialLogIn(const std::string& entry, const std::string& userName) {
  (void)entry;  // the explanation names no entry; the status panel shows it while dialling
  dialogs::DialLogInDialog prompt(m_context, this);
  return prompt.ask(userName);
}

}  // namespace korvex::shell
