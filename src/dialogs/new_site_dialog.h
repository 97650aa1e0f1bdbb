// TForm2, the new site project dialog: start address, project file, the two
// choices, the server log-in, and on its second page the creation date, user
// name and comment. Confirming checks the address, writes the project file and
// its initial crawl state; the caller then opens the new project.
#pragma once

#include <QDialog>

#include <string>

#include "common/user_interface.h"
#include "shell/ui/program_context.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace korvex::dialogs {

class NewSiteDialog : public QDialog {
  Q_OBJECT
public:
  // `context`, `ui` and `lastFolder` outlive the dialog. Questions and warnings
  // go through `ui`. The dialog keeps its e-mail choice, log-in, password,
  // comment and start address from one showing to the next.
  NewSiteDialog(shell::ProgramContext &context, UserInterface &ui,
                std::string &lastFolder, QWidget *parent = nullptr);

  // Prepares a showing. A non-empty `address` goes into the start field;
  // otherwise a clipboard text that looks like an address does. The path field
  // gets `defaultPath`; "Ok" is enabled once both fields hold text.
  void prepare(const QString &address, const QString &defaultPath);

  // The project file written by the last confirmation ("" before one).
  const QString &createdPath() const { return m_createdPath; }

private:
  void applyLanguage();
  void updateOkState();
  void chooseFile();
  void confirm();

  shell::ProgramContext &m_context;
  UserInterface &m_ui;
  std::string &m_lastFolder;
  QString m_createdPath;

  QTabWidget *m_pages = nullptr;
  QLineEdit *m_address = nullptr;  // XPEdit3
  QLineEdit *m_path = nullptr;     // XPEdit1
  QCheckBox *m_onlySite = nullptr; // CheckBox1
  QCheckBox *m_emails = nullptr;   // CheckBox2
  QLineEdit *m_login = nullptr;
  QLineEdit *m_password = nullptr;
  QDateEdit *m_date = nullptr;         // DateTimePicker1
  QLineEdit *m_user = nullptr;         // tfXPEdit1
  QPlainTextEdit *m_comment = nullptr; // Memo1
  QPushButton *m_ok = nullptr;         // Button2
};

} // namespace korvex::dialogs
