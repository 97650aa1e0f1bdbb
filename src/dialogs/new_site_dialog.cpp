#include "dialogs/new_site_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/system_info.h"
#include "common/text.h"
#include "dialogs/bookmarks_menu.h"
#include "dialogs/dialog_support.h"
#include "project/project_writer.h"
#include "project/start_address.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {
namespace {

constexpr int kSection = 3; // "form_new_project"

QLineEdit *namedEdit(const char *name, QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

} // namespace

NewSiteDialog::NewSiteDialog(shell::ProgramContext &context, UserInterface &ui,
                             std::string &lastFolder, QWidget *parent)
    : QDialog(parent), m_context(context), m_ui(ui), m_lastFolder(lastFolder) {
  setObjectName("TForm2");
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName("PageControl1");
  layout->addWidget(m_pages);

  auto *main = new QWidget(m_pages);
  main->setObjectName("TabSheet1");
  auto *form = new QFormLayout(main);
  m_address = namedEdit("XPEdit3", main);
  auto *bookmarks = new QPushButton(QString::fromUtf8("Избранное IE"), main);
  bookmarks->setObjectName("Button4");
  attachBookmarksMenu(bookmarks, [this](const QString &address) {
    m_address->setText(address);
    updateOkState();
  });
  auto *addressRow = new QHBoxLayout;
  addressRow->addWidget(m_address, 1);
  addressRow->addWidget(bookmarks);
  form->addRow(QString::fromUtf8("Стартовый адрес:"), addressRow);
  m_path = namedEdit("XPEdit1", main);
  auto *browse = new QPushButton(QString::fromUtf8("Просмотр..."), main);
  browse->setObjectName("Button1");
  auto *pathRow = new QHBoxLayout;
  pathRow->addWidget(m_path, 1);
  pathRow->addWidget(browse);
  form->addRow(QString::fromUtf8("Файл проекта:"), pathRow);
  m_onlySite =
      new QCheckBox(QString::fromUtf8("Качать только с заданного сайта"), main);
  m_onlySite->setObjectName("CheckBox1");
  form->addRow(m_onlySite);
  m_emails = new QCheckBox(
      QString::fromUtf8("На скачанных страницах искать emailы"), main);
  m_emails->setObjectName("CheckBox2");
  form->addRow(m_emails);
  m_login = namedEdit("EditLogin", main);
  form->addRow(QString::fromUtf8("Логин:"), m_login);
  m_password = namedEdit("EditPassword", main);
  m_password->setEchoMode(QLineEdit::Password);
  form->addRow(QString::fromUtf8("Пароль:"), m_password);
  m_pages->addTab(main, QString::fromUtf8("Проект"));

  auto *info = new QWidget(m_pages);
  info->setObjectName("TabSheet2");
  auto *infoForm = new QFormLayout(info);
  m_date = new QDateEdit(info);
  m_date->setObjectName("DateTimePicker1");
  m_date->setCalendarPopup(true);
  infoForm->addRow(QString::fromUtf8("Дата создания:"), m_date);
  m_user = namedEdit("tfXPEdit1", info);
  infoForm->addRow(QString::fromUtf8("Пользователь:"), m_user);
  m_comment = new QPlainTextEdit(info);
  m_comment->setObjectName("Memo1");
  infoForm->addRow(QString::fromUtf8("Комментарии:"), m_comment);
  m_pages->addTab(info, QString::fromUtf8("Информация"));

  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_ok = new QPushButton(QString::fromUtf8("Ok"), this);
  m_ok->setObjectName("Button2");
  m_ok->setDefault(true);
  auto *cancel = new QPushButton(QString::fromUtf8("Отмена"), this);
  cancel->setObjectName("Button3");
  cancel->setAutoDefault(false);
  browse->setAutoDefault(false);
  bookmarks->setAutoDefault(false);
  buttons->addWidget(m_ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  connect(m_address, &QLineEdit::textChanged, this,
          [this] { updateOkState(); });
  connect(m_path, &QLineEdit::textChanged, this, [this] { updateOkState(); });
  connect(browse, &QPushButton::clicked, this, [this] { chooseFile(); });
  connect(m_ok, &QPushButton::clicked, this, [this] { confirm(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(520, 300);
}

void NewSiteDialog::applyLanguage() {
  setWindowTitle(captionText(m_context, kSection, 0, "Новый проект"));
}

void NewSiteDialog::prepare(const QString &address,
                            const QString &defaultPath) {
  applyLanguage();
  m_createdPath.clear();
  if (!address.isEmpty()) {
    m_address->setText(address);
  } else if (const QClipboard *clipboard = QApplication::clipboard()) {
    std::string taken = project::clipboardStartAddress(
        shell::coreText(clipboard->text()), project::kSiteDialogMarkers);
    if (!taken.empty())
      m_address->setText(QString::fromStdString(taken));
  }
  m_path->setText(defaultPath);
  m_onlySite->setChecked(true);
  m_date->setDate(QDate::currentDate());
  m_user->setText(QString::fromStdString(loginUserName()));
  m_pages->setCurrentIndex(0);
  m_address->setFocus();
  updateOkState();
}

void NewSiteDialog::updateOkState() {
  m_ok->setEnabled(!m_address->text().isEmpty() && !m_path->text().isEmpty());
}

void NewSiteDialog::chooseFile() {
  QString chosen = chooseProjectFile(
      this, captionText(m_context, kSection, 11, "Сохранить проект как"),
      shell::displayText(entry(m_context, texts::kKorvexProjectsInFormNewProject), m_context.languageName),
      m_lastFolder);
  if (!chosen.isEmpty())
    m_path->setText(chosen);
}

void NewSiteDialog::confirm() {
  if (!m_ok->isEnabled())
    return;
  std::string address = shell::coreText(m_address->text());
  // 1. An address without "www." is a question, not an error; Yes changes the
  // address and lets the user look at it before confirming again.
  if (toLowerAscii(address).find("www.") == std::string::npos &&
      askYesNo(m_ui, entry(m_context, texts::kTheStartAddressHasNoWww))) {
    m_address->setText(QString::fromStdString(project::withWwwPrefix(address)));
    m_address->setFocus();
    return;
  }
  std::string path = shell::coreText(m_path->text());
  if (fileExists(path) && !askYesNo(m_ui, entry(m_context, texts::kTheProjectFileAlreadyExistsOverwrite))) {
    m_path->setFocus();
    return;
  }
  if (address.find(' ') != std::string::npos) {
    m_ui.showMessage(MessageKind::Warning, entry(m_context, texts::kTheStartAddressMustNotContain),
                     MessageButtons::Ok);
    return;
  }
  path = project::withProjectExtension(path);
  m_path->setText(QString::fromStdString(path));

  m_ok->setEnabled(false);
  project::SiteProjectRequest request;
  request.path = path;
  request.typedAddress = address;
  request.onlyFromSite = m_onlySite->isChecked();
  request.findEmails = m_emails->isChecked();
  request.login = shell::coreText(m_login->text());
  request.password = shell::coreText(m_password->text());
  QDate date = m_date->date();
  request.info = {shortDate(date.year(), date.month(), date.day()),
                  shell::coreText(m_user->text()),
                  shell::coreText(m_comment->toPlainText())};
  project::ProjectSettings written;
  Status status = makeProjectFolder(path);
  if (status)
    status = project::createSiteProject(request, m_context.protector, written);
  if (!status) {
    m_ui.showMessage(MessageKind::Error, status.error().describe(),
                     MessageButtons::Ok);
    return; // the dialog stays open with "Ok" disabled
  }
  m_createdPath = QString::fromStdString(path);
  accept();
}

} // namespace korvex::dialogs
