/*
 * Builds the site-project creation dialog on top of ProjectCreationDialog. Its first tab collects
 * the start address, the project file path, two check boxes and the log-in rows; its second tab is
 * the shared information page. prepare() refills the fields for each showing, and updateOkState()
 * keeps Ok enabled only while both the address and the path hold text. confirm() runs a fixed
 * chain of questions and checks, gives the path its project extension, then builds a
 * SiteProjectRequest and hands the write to createProject(), which closes the dialog only on
 * success.
 */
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
#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "project/project_writer.h"
#include "project/start_address.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {
namespace {

constexpr int kSection = 3; // "form_new_project"

// Creates a line edit parented to `parent`, so it is deleted with the page, and sets its object
// name.
QLineEdit *namedEdit(const char *name, QWidget *parent) {
  auto *edit = new QLineEdit(parent);
  edit->setObjectName(name);
  return edit;
}

} // namespace

NewSiteDialog::NewSiteDialog(shell::ProgramContext &context, UserInterface &ui,
                             std::string &lastFolder, QWidget *parent)
    : ProjectCreationDialog(context, ui, lastFolder, parent) {
  setObjectName("TForm2");
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName("PageControl1");
  layout->addWidget(m_pages);
  // Tab order matters: prepare() returns to index 0, the project page, on every showing.
  m_pages->addTab(buildProjectPage(), QString::fromUtf8("Проект"));
  m_pages->addTab(buildInfoPage("TabSheet2", "Memo1"),
                  QString::fromUtf8("Информация"));
  // m_ok is set only here, after both pages are built. updateOkState() and confirm() dereference
  // it, so neither may run before this line.
  layout->addLayout(buildOkCancel([this] { confirm(); }));
  resize(520, 300);
}

QWidget *NewSiteDialog::buildProjectPage() {
  auto *main = new QWidget(m_pages);
  main->setObjectName("TabSheet1");
  auto *form = new QFormLayout(main);
  m_address = namedEdit("XPEdit3", main);
  auto *bookmarks = new QPushButton(QString::fromUtf8("Избранное IE"), main);
  bookmarks->setObjectName("Button4");
  // With auto-default off, focusing this button does not make it the one Enter presses; Enter
  // stays with the default Ok.
  bookmarks->setAutoDefault(false);
  // Calling updateOkState() directly covers a pick equal to the current text, for which setText
  // emits no textChanged.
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
  browse->setAutoDefault(false);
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
  // The shared log-in rows are kept in the base-class fields m_login and m_password, which
  // confirm() reads into the request.
  const LogInForm logIn = addProjectLogInRows(form, main);
  m_login = logIn.userName;
  m_password = logIn.password;
  // "Ok" is enabled only while both fields hold text.
  connect(m_address, &QLineEdit::textChanged, this,
          [this] { updateOkState(); });
  connect(m_path, &QLineEdit::textChanged, this, [this] { updateOkState(); });
  connect(browse, &QPushButton::clicked, this, [this] {
    // The file chosen in the save dialog lands in m_path through chooseFile; the textChanged
    // connection above then updates Ok.
    chooseFile(texts::kKorvexProjectsInFormNewProject);
  });
  return main;
}

void NewSiteDialog::applyLanguage() {
  setWindowTitle(captionText(m_context, kSection, 0, "Новый проект"));
}

void NewSiteDialog::prepare(const QString &address,
                            const QString &defaultPath) {
  // The title is set again on each showing, so a language switched since the last showing takes
  // effect.
  applyLanguage();
  // Clearing m_createdPath keeps createdPath() empty until this showing's confirmation writes a
  // file, so a cancelled showing does not report the previous project.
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
  // The only-site box is ticked again on every showing; the e-mail box keeps its last state.
  m_onlySite->setChecked(true);
  resetInfo();
  m_pages->setCurrentIndex(0);
  m_address->setFocus();
  // Called directly because setText emits nothing when the text is unchanged, so Ok could
  // otherwise keep a stale state.
  updateOkState();
}

void NewSiteDialog::updateOkState() {
  m_ok->setEnabled(!m_address->text().isEmpty() && !m_path->text().isEmpty());
}

void NewSiteDialog::confirm() {
  // confirm() does nothing while Ok is disabled, which includes the state after a failed creation
  // until a field edit enables Ok again.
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
  // An existing file is overwritten only after Yes; No puts focus back on the path field and
  // stops.
  if (fileExists(path) && !askYesNo(m_ui, entry(m_context, texts::kTheProjectFileAlreadyExistsOverwrite))) {
    m_path->setFocus();
    return;
  }
  // An address containing a space is refused with a warning. The dialog stays open and Ok stays
  // enabled.
  if (address.find(' ') != std::string::npos) {
    m_ui.showMessage(MessageKind::Warning, entry(m_context, texts::kTheStartAddressMustNotContain),
                     MessageButtons::Ok);
    return;
  }
  // The field is given the path with the project extension, so the user sees the exact file
  // written and a retry uses the same path.
  path = project::withProjectExtension(path);
  m_path->setText(QString::fromStdString(path));

  // Disabling Ok before the write makes confirm() ignore further presses until an edit of the
  // address or path calls updateOkState() again.
  m_ok->setEnabled(false);
  project::SiteProjectRequest request;
  request.path = path;
  request.typedAddress = address;
  request.onlyFromSite = m_onlySite->isChecked();
  request.findEmails = m_emails->isChecked();
  request.login = shell::coreText(m_login->text());
  request.password = shell::coreText(m_password->text());
  request.info = typedInfo();
  // On failure the dialog stays open with "Ok" disabled.
  createProject(path, [&] {
    project::ProjectSettings written;
    return project::createSiteProject(request, m_context.protector, written);
  });
}

} // namespace korvex::dialogs
