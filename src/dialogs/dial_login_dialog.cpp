// The dial-up log-in prompt; see dial_login_dialog.h.
#include "dialogs/dial_login_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_support.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {

DialLogInDialog::DialLogInDialog(shell::ProgramContext& context, QWidget* parent)
    : QDialog(parent), m_context(context) {
  setObjectName("TForm10");
  auto* layout = new QVBoxLayout(this);
  auto* explanation = new QLabel(this);
  explanation->setObjectName("Label1");
  explanation->setWordWrap(true);
  layout->addWidget(explanation);
  auto* form = new QFormLayout;
  auto* userLabel = new QLabel(this);
  userLabel->setObjectName("Label3");
  m_userName = new QLineEdit(this);
  m_userName->setObjectName("Edit1");
  auto* passwordLabel = new QLabel(this);
  passwordLabel->setObjectName("Label4");
  m_password = new QLineEdit(this);
  m_password->setObjectName("Edit2");
  m_password->setEchoMode(QLineEdit::Password);
  form->addRow(userLabel, m_userName);
  form->addRow(passwordLabel, m_password);
  layout->addLayout(form);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton("Ok", this);
  ok->setObjectName("Button2");
  ok->setDefault(true);  // Enter in either field
  auto* cancel = new QPushButton(this);
  cancel->setObjectName("Button3");
  cancel->setAutoDefault(false);
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

std::optional<crawl::DialLogIn> DialLogInDialog::ask(const std::string& userName) {
  m_promptResult.clear();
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
  if (ok) typed = crawl::DialLogIn{shell::coreText(m_userName->text()), shell::coreText(m_password->text())};
  m_password->clear();  // the dialog keeps no copy
  return typed;
}

}  // namespace korvex::dialogs
