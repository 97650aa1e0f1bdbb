// The dial-up log-in prompt TForm10: a user name and password for a connection that has
// none stored, asked for just before it is dialled. The password is handed on for this
// connection only; the dialog keeps no copy once it has answered.
#pragma once

#include <QDialog>

#include <optional>
#include <string>

#include "crawl/crawl_engine.h"
#include "shell/ui/program_context.h"

class QLineEdit;

namespace korvex::dialogs {

inline constexpr int kLanguageSectionAutentify = 9;

class DialLogInDialog : public QDialog {
  Q_OBJECT
 public:
  DialLogInDialog(shell::ProgramContext& context, QWidget* parent = nullptr);

  // Shows the prompt with `userName` filled in; the typed log-in after OK, nothing after
  // Cancel, Esc or the close button ("promptResult" "ok" or "cancel").
  std::optional<crawl::DialLogIn> ask(const std::string& userName);
  // "ok", "cancel", or empty before the first prompt.
  const std::string& promptResult() const { return m_promptResult; }

 private:
  shell::ProgramContext& m_context;
  QLineEdit* m_userName = nullptr;
  QLineEdit* m_password = nullptr;
  std::string m_promptResult;
};

}  // namespace korvex::dialogs
