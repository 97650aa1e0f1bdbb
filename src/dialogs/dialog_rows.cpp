/*
 * Builds control rows that dialogs share. buildLogInForm and addProjectLogInRows create a user
 * name field and a masked password field and return them with their form, so the caller keeps the
 * pointers. buildOkCancelRow creates the right-aligned Ok and Cancel pair with Ok as the default
 * button. Controls become children of the given widget, while the new layouts are returned without
 * a parent for the caller to insert.
 */
#include "dialogs/dialog_rows.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace korvex::dialogs {

LogInForm buildLogInForm(QWidget* parent, const LogInNames& names) {
  auto* form = new QFormLayout;
  auto* userLabel = new QLabel(parent);
  userLabel->setObjectName(names.userLabel);
  auto* userName = new QLineEdit(parent);
  userName->setObjectName(names.userName);
  auto* passwordLabel = new QLabel(parent);
  passwordLabel->setObjectName(names.passwordLabel);
  auto* password = new QLineEdit(parent);
  password->setObjectName(names.password);
  password->setEchoMode(QLineEdit::Password);
  form->addRow(userLabel, userName);
  form->addRow(passwordLabel, password);
  return {form, userName, password};
}

// Unlike buildLogInForm, the labels here are fixed texts with no object names, so nothing
// re-captions them from the language table.
LogInForm addProjectLogInRows(QFormLayout* form, QWidget* parent) {
  auto* userName = new QLineEdit(parent);
  userName->setObjectName("EditLogin");
  auto* password = new QLineEdit(parent);
  password->setObjectName("EditPassword");
  password->setEchoMode(QLineEdit::Password);
  form->addRow(QString::fromUtf8("Логин:"), userName);
  form->addRow(QString::fromUtf8("Пароль:"), password);
  return {form, userName, password};
}

OkCancelRow buildOkCancelRow(QDialog* dialog, const QString& okCaption, const QString& cancelCaption,
                             EnterOnCancel enter, const char* okName, const char* cancelName) {
  auto* row = new QHBoxLayout;
  // The stretch fills the left side of the row, so both buttons sit at its right end.
  row->addStretch(1);
  auto* ok = named(new QPushButton(okCaption, dialog), okName);
  ok->setDefault(true);
  auto* cancel = named(new QPushButton(cancelCaption, dialog), cancelName);
  // With auto-default off, Enter while Cancel has the focus goes to the default Ok button. With
  // PressesCancel, Cancel keeps Qt's auto-default inside a dialog and Enter presses Cancel itself.
  if (enter == EnterOnCancel::PressesOk) cancel->setAutoDefault(false);
  row->addWidget(ok);
  row->addWidget(cancel);
  return {row, ok, cancel};
}

}  // namespace korvex::dialogs
