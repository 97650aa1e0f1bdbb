/*
 * Builds the parts shared by the project-creation dialogs: the information page, the Ok and Cancel
 * row, resetting and reading the information fields, choosing the project file, and the final
 * write. A subclass calls buildInfoPage() and buildOkCancel() while building itself, resetInfo()
 * on each showing, and createProject() from its confirm step. It passes createProject() a callback
 * that writes the project.
 */
#include "dialogs/project_creation_dialog.h"

#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "common/system_info.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {

ProjectCreationDialog::ProjectCreationDialog(shell::ProgramContext& context, UserInterface& ui, std::string& lastFolder,
                                             QWidget* parent)
    : QDialog(parent), m_context(context), m_ui(ui), m_lastFolder(lastFolder) {}

QWidget* ProjectCreationDialog::buildInfoPage(const char* pageName, const char* commentName) {
  auto* page = new QWidget;
  page->setObjectName(pageName);
  auto* form = new QFormLayout(page);
  m_date = new QDateEdit(page);
  m_date->setObjectName("DateTimePicker1");
  m_date->setCalendarPopup(true);
  m_user = new QLineEdit(page);
  m_user->setObjectName("tfXPEdit1");
  m_comment = new QPlainTextEdit(page);
  m_comment->setObjectName(commentName);
  form->addRow(QString::fromUtf8("Дата создания:"), m_date);
  form->addRow(QString::fromUtf8("Пользователь:"), m_user);
  form->addRow(QString::fromUtf8("Комментарии:"), m_comment);
  return page;
}

QHBoxLayout* ProjectCreationDialog::buildOkCancel(std::function<void()> confirm) {
  // The row's Ok button is kept in m_ok, where subclasses enable and disable it.
  const OkCancelRow buttons = buildOkCancelRow(this, "Ok", QString::fromUtf8("Отмена"), EnterOnCancel::PressesOk);
  m_ok = buttons.ok;
  // `confirm` runs on every Ok click; checks and questions are left to the subclass's callback.
  connect(m_ok, &QPushButton::clicked, this, std::move(confirm));
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
  return buttons.row;
}

void ProjectCreationDialog::resetInfo() {
  // Each showing starts from today's date and the login user name; the comment keeps its text.
  m_date->setDate(QDate::currentDate());
  m_user->setText(QString::fromStdString(loginUserName()));
}

project::ProjectInfo ProjectCreationDialog::typedInfo() const {
  const QDate date = m_date->date();
  // The date goes through shortDate using its year, month and day; the user and comment go through
  // coreText.
  return {shortDate(date.year(), date.month(), date.day()), shell::coreText(m_user->text()),
          shell::coreText(m_comment->toPlainText())};
}

void ProjectCreationDialog::chooseFile(TextId filter) {
  // The title is the site dialog's entry in both dialogs.
  QString chosen =
      chooseProjectFile(this, captionText(m_context, 3, 11, "Сохранить проект как"),
                        shell::displayText(entry(m_context, filter), m_context.languageName), m_lastFolder);
  // An empty result, as from a cancelled save dialog, leaves the path field unchanged.
  if (!chosen.isEmpty()) m_path->setText(chosen);
}

void ProjectCreationDialog::createProject(const std::string& path, const std::function<Status()>& write) {
  Status status = makeProjectFolder(path);
  // `write` runs only when the folder was made. Either failure is shown and leaves the dialog
  // open.
  if (status) status = write();
  if (!status) {
    m_ui.showMessage(MessageKind::Error, status.error().describe(), MessageButtons::Ok);
    return;
  }
  // createdPath() reports the path only after both steps succeeded; accept() then closes the
  // dialog with Accepted.
  m_createdPath = QString::fromStdString(path);
  accept();
}

}  // namespace korvex::dialogs
