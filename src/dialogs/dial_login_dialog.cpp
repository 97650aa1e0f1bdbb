// The dial-up log-in prompt; see dial_login_dialog.h.
#include "dialogs/dial_login_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {

// Builds every control once and leaves the labels blank. ask fills their captions on each showing
// and finds them by the object names given to buildLogInForm here.
DialLogInDialog::DialLogInDialog(shell::ProgramContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName("TForm10");
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(this);
  explanation->setObjectName("Label1");
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  const LogInForm logIn = buildLogInForm(this, {"Label3", "Edit1", "Label4", "Edit2"});
  m_userName = logIn.userName;
  m_password = logIn.password;
  layout->addLayout(logIn.form);
  // The Cancel caption stays empty until ask sets it from language entry 4. PressesOk turns off
  // Cancel's auto-default, so Enter pressed while Cancel has the focus still presses Ok.
  const OkCancelRow buttons = buildOkCancelRow(this, "Ok", QString(), EnterOnCancel::PressesOk);
  layout->addLayout(buttons.row);
  connect(buttons.ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<crawl::DialLogIn> DialLogInDialog::ask(const std::string& userName) {
  // Empty while the prompt is open; it becomes "ok" or "cancel" only after exec returns.
  m_promptResult.clear();
  // captionText falls back to the design text when the table has no entry. Entry 1's design text
  // is empty, so without a table entry the explanation label stays blank.
  auto caption = [this](int entry, const char* design) {
    return captionText(m_context, kLanguageSectionAutentify, entry, design);
  };
  setWindowTitle(caption(0, "Log-in"));
  findChild<QLabel*>("Label1")->setText(caption(1, ""));
  findChild<QLabel*>("Label3")->setText(caption(2, "Логин:"));
  findChild<QLabel*>("Label4")->setText(caption(3, "Пароль:"));
  findChild<QPushButton*>("Button3")->setText(caption(4, "Отмена"));
  m_userName->setText(QString::fromStdString(userName));
  m_password->clear();
  (userName.empty() ? m_userName : m_password)->setFocus();
  const bool ok = exec() == QDialog::Accepted;
  m_promptResult = ok ? "ok" : "cancel";
  std::optional<crawl::DialLogIn> typed;
  // Both fields are read before the password field is cleared below, so the returned log-in still
  // holds the typed password.
  if (ok) typed = crawl::DialLogIn{shell::coreText(m_userName->text()), shell::coreText(m_password->text())};
  m_password->clear();  // the dialog keeps no copy
  return typed;
}

}  // namespace korvex::dialogs
