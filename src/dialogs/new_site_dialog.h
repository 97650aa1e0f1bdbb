// TForm2, the new site project dialog: start address, project file, the two
// choices, the server log-in, and on its second page the creation date, user
// name and comment. Confirming checks the address, writes the project file and
// its initial crawl state; the caller then opens the new project.
#pragma once

#include <QString>

#include <string>

#include "dialogs/project_creation_dialog.h"

class QCheckBox;

namespace korvex::dialogs {

class NewSiteDialog : public ProjectCreationDialog {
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

private:
  QWidget *buildProjectPage();
  void applyLanguage();
  void updateOkState();
  void confirm();

  QLineEdit *m_address = nullptr;  // XPEdit3
  QCheckBox *m_onlySite = nullptr; // CheckBox1
  QCheckBox *m_emails = nullptr;   // CheckBox2
};

} // namespace korvex::dialogs
