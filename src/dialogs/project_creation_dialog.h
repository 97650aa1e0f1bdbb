// What the single-page creating dialogs (a site project, a known-links project)
// share: where they stand in the program, the file they wrote, the information
// page (creation date, user, comment), Ok and Cancel, and the last step of
// writing the new project.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "common/result.h"
#include "common/user_interface.h"
#include "project/project_writer.h"
#include "shell/ui/program_context.h"

class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace korvex::dialogs {

class ProjectCreationDialog : public QDialog {
  Q_OBJECT
 public:
  // The project file written by the last confirmation ("" before one).
  const QString& createdPath() const { return m_createdPath; }

 protected:
  // `context`, `ui` and `lastFolder` outlive the dialog. Questions and
  // warnings go through `ui`; the save dialog opens in `lastFolder`.
  ProjectCreationDialog(shell::ProgramContext& context, UserInterface& ui, std::string& lastFolder, QWidget* parent);

  // The page of the creation date, the user and a comment; the page and the
  // comment box take the given object names.
  QWidget* buildInfoPage(const char* pageName, const char* commentName);
  // Ok ("Button2", kept in m_ok, the default button) calling `confirm`, and
  // "Отмена" ("Button3") that closes the dialog.
  QHBoxLayout* buildOkCancel(std::function<void()> confirm);
  // For a new showing: today's date and the name the user logged in with.
  void resetInfo();
  // The information page as the project file stores it.
  project::ProjectInfo typedInfo() const;
  // The save dialog for the project file, its filter named by `filter`; the
  // path field takes the choice.
  void chooseFile(TextId filter);
  // Makes the folder of the project at `path` and runs `write`. On success the
  // dialog remembers `path` and closes; otherwise it shows the error and stays
  // open.
  void createProject(const std::string& path, const std::function<Status()>& write);

  shell::ProgramContext& m_context;
  UserInterface& m_ui;
  std::string& m_lastFolder;
  QString m_createdPath;

  QTabWidget* m_pages = nullptr;
  QLineEdit* m_path = nullptr;  // XPEdit1
  QLineEdit* m_login = nullptr;
  QLineEdit* m_password = nullptr;
  QPushButton* m_ok = nullptr;  // Button2

 private:
  QDateEdit* m_date = nullptr;          // DateTimePicker1
  QLineEdit* m_user = nullptr;          // tfXPEdit1
  QPlainTextEdit* m_comment = nullptr;  // Memo1 or Memo2
};

}  // namespace korvex::dialogs
