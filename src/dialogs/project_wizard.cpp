/*
 * Walks the user through making a new project in one stack of six pages, indexed by the Page
 * enumeration, with Back, Next and a Cancel/Finish button below. The kind radio buttons pick which
 * of two step counters next() and back() move, so the site path and the known-links path each keep
 * their own position. prepare() must run before each showing to reset both counters to 1 and show
 * the kind page. Each step is checked as it is left: an existing file needs a yes, and an empty
 * address or empty list holds the step. finish() reads the numbers, makes the project folder and
 * file, and only on success records the path and accepts.
 */
#include "dialogs/project_wizard.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/system_info.h"
#include "common/text.h"
#include "dialogs/bookmarks_menu.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "project/project_writer.h"
#include "project/start_address.h"
#include "project/url_generator.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {
namespace {

constexpr int kSection = 11; // "form_pr_wizard"

QString utf8(const char *text) { return QString::fromUtf8(text); }

// Every page starts this way: a bold heading is the first item of a QVBoxLayout, so rows that
// column() adds later go below the heading.
QWidget *panel(const char *name, const QString &heading, QWidget *parent) {
  auto *page = named(new QWidget(parent), name);
  auto *layout = new QVBoxLayout(page);
  auto *title = new QLabel(heading, page);
  QFont bold = title->font();
  bold.setBold(true);
  title->setFont(bold);
  layout->addWidget(title);
  return page;
}

// The panel's column of rows; a stretch at its end keeps the rows at the top.
QVBoxLayout *column(QWidget *page) {
  // The cast holds only for pages made by panel(), whose layout is always a QVBoxLayout.
  return static_cast<QVBoxLayout *>(page->layout());
}

// A button that never takes Enter for itself: in a wizard Enter means "next".
QPushButton *pageButton(const QString &caption, const char *name,
                        QWidget *parent) {
  auto *button = named(new QPushButton(caption, parent), name);
  button->setAutoDefault(false);
  return button;
}

} // namespace

ProjectWizard::ProjectWizard(shell::ProgramContext &context, UserInterface &ui,
                             std::string &lastFolder, QWidget *parent)
    : QDialog(parent), m_context(context), m_ui(ui), m_lastFolder(lastFolder) {
  setObjectName("TForm15");
  setModal(true);
  setWindowTitle(captionText(context, kSection, 0, "Мастер создания проекта"));
  auto *layout = new QVBoxLayout(this);
  m_pages = named(new QStackedWidget(this), "Pages");
  layout->addWidget(m_pages, 1);
  // Added in the order of the Page enumeration, which indexes them.
  for (QWidget *page : {buildKindPage(), buildFilePage(), buildAddressPage(),
                        buildSettingsPage(), buildListPage(),
                        buildFinishPage()})
    m_pages->addWidget(page);
  layout->addLayout(buildStepButtons());
  resize(540, 380);
}

QWidget *ProjectWizard::buildKindPage() {
  QWidget *kind = panel(
      "Panel1", captionText(m_context, kSection, 3, "Выберите тип проекта"),
      m_pages);
  m_site = named(
      new QRadioButton(utf8("Скачать веб-сайт целиком или частично"), kind),
      "RadioButton1");
  m_list = named(
      new QRadioButton(utf8("Скачать документы по известным ссылкам"), kind),
      "RadioButton2");
  column(kind)->addWidget(m_site);
  column(kind)->addWidget(m_list);
  column(kind)->addStretch(1);
  return kind;
}

QWidget *ProjectWizard::buildFilePage() {
  QWidget *file = panel("Panel1_2", utf8("Файл проекта"), m_pages);
  m_path = named(new QLineEdit(file), "XPEdit1");
  auto *browse = pageButton(utf8("Просмотр..."), "Button1", file);
  connect(browse, &QPushButton::clicked, this, [this] {
    QString chosen = chooseProjectFile(
        this, captionText(m_context, 3, 11, "Сохранить проект как"),
        shell::displayText(
            entry(m_context, texts::kKorvexProjectsInFormNewProject),
            m_context.languageName),
        m_lastFolder);
    // An empty result means the chooser was cancelled, so the typed path is kept.
    if (!chosen.isEmpty())
      m_path->setText(chosen);
  });
  auto *fileRow = new QHBoxLayout;
  fileRow->addWidget(m_path, 1);
  fileRow->addWidget(browse);
  column(file)->addLayout(fileRow);
  column(file)->addStretch(1);
  return file;
}

QWidget *ProjectWizard::buildAddressPage() {
  QWidget *address = panel("Panel1_1", utf8("Стартовый адрес"), m_pages);
  m_address = named(new QLineEdit(address), "XPEdit3");
  auto *bookmarks = pageButton(utf8("Избранное IE"), "Button4", address);
  // A chosen bookmark replaces whatever address was typed.
  attachBookmarksMenu(
      bookmarks, [this](const QString &chosen) { m_address->setText(chosen); });
  auto *addressRow = new QHBoxLayout;
  addressRow->addWidget(m_address, 1);
  addressRow->addWidget(bookmarks);
  column(address)->addLayout(addressRow);
  column(address)->addStretch(1);
  return address;
}

QWidget *ProjectWizard::buildSettingsPage() {
  QWidget *settings = panel("Panel1_3", utf8("Настройки"), m_pages);
  auto *form = new QFormLayout;
  m_depth = named(new QLineEdit(settings), "XPEdit4");
  // The timeout defaults to 60 and the thread count to 4. The depth gets no default here because
  // fillDepthLimit() rewrites it each time the settings page is reached.
  m_timeout = named(new QLineEdit("60", settings), "XPEdit5");
  m_streams = named(new QLineEdit("4", settings), "tfXPEdit2");
  m_onlySite =
      named(new QCheckBox(utf8("Качать только с заданного сайта"), settings),
            "CheckBox1");
  m_emails = named(
      new QCheckBox(utf8("Искать на скачанных страницах email`ы"), settings),
      "CheckBox7");
  // Limiting the download to the given site is on by default.
  m_onlySite->setChecked(true);
  form->addRow(utf8("Глубина сканирования (уровней):"), m_depth);
  form->addRow(utf8("Время ожидания ответа сервера (сек.):"), m_timeout);
  form->addRow(utf8("Кол-во потоков для скачивания:"), m_streams);
  form->addRow(m_onlySite);
  form->addRow(m_emails);
  column(settings)->addLayout(form);
  column(settings)->addStretch(1);
  return settings;
}

QWidget *ProjectWizard::buildListPage() {
  QWidget *list = panel("Panel2_1", utf8("Список ссылок"), m_pages);
  m_addresses = named(new QPlainTextEdit(list), "Memo1");
  m_referer = named(new QLineEdit(list), "tfXPEdit1");
  m_template = named(new QLineEdit(list), "Edit1");
  m_from = named(new QLineEdit("1", list), "Edit_nach");
  m_to = named(new QLineEdit("1", list), "Edit_kon");
  m_step = named(new QLineEdit("1", list), "Edit_step");
  auto *generateButton = pageButton(utf8("Сгенерировать"), "tfXPButton3", list);
  connect(generateButton, &QPushButton::clicked, this, [this] { generate(); });
  auto *listForm = new QFormLayout;
  listForm->addRow(m_addresses);
  listForm->addRow(utf8("Укажите REFERER-ссылку:"), m_referer);
  listForm->addRow(utf8("Шаблон (#):"), m_template);
  auto *counterRow = new QHBoxLayout;
  for (QWidget *w :
       std::initializer_list<QWidget *>{m_from, m_to, m_step, generateButton})
    counterRow->addWidget(w);
  listForm->addRow(utf8("От, до, шаг:"), counterRow);
  column(list)->addLayout(listForm);
  return list;
}

QWidget *ProjectWizard::buildFinishPage() {
  QWidget *finishPage =
      panel("Panel1_4", utf8("Проект готов к созданию"), m_pages);
  auto *explanation = new QLabel(utf8("Нажмите «Готово», чтобы создать проект, "
                                      "или кнопку ниже, чтобы затем "
                                      "перейти к настройкам соединения."),
                                 finishPage);
  explanation->setWordWrap(true);
  auto *finishAndConnect = pageButton(utf8("Готово и настройки соединения"),
                                      "tfXPButton2", finishPage);
  // The plain Finish button calls finish(false); only this button asks for the connection settings
  // afterwards.
  connect(finishAndConnect, &QPushButton::clicked, this,
          [this] { finish(true); });
  column(finishPage)->addWidget(explanation);
  column(finishPage)->addWidget(finishAndConnect);
  column(finishPage)->addStretch(1);
  return finishPage;
}

QHBoxLayout *ProjectWizard::buildStepButtons() {
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  m_back = pageButton(captionText(m_context, kSection, 1, "<< Назад"),
                      "tfXPButton1", this);
  m_next = pageButton(captionText(m_context, kSection, 2, "Вперед >>"),
                      "Button3", this);
  // The caption starts empty; showFinishPage(), called from prepare(), sets it to "Отмена" or
  // "Готово".
  m_cancelOrFinish = pageButton(QString(), "Button2", this);
  // Enter steps forward; no other button takes it.
  m_next->setDefault(true);
  buttons->addWidget(m_back);
  buttons->addWidget(m_next);
  buttons->addWidget(m_cancelOrFinish);
  connect(m_next, &QPushButton::clicked, this, [this] { next(); });
  connect(m_back, &QPushButton::clicked, this, [this] { back(); });
  // One button does two jobs depending on the page shown, so its caption and its action must
  // change together in showFinishPage().
  connect(m_cancelOrFinish, &QPushButton::clicked, this, [this] {
    if (onFinishPage())
      finish(false);
    else
      reject(); // before the finish page it cancels
  });
  return buttons;
}

bool ProjectWizard::sitePath() const { return m_site->isChecked(); }

bool ProjectWizard::onFinishPage() const {
  return m_pages->currentIndex() == FinishPage;
}

void ProjectWizard::prepare(const QString &defaultPath) {
  m_defaultPath = defaultPath;
  m_createdPath.clear();
  m_connectionSettingsWanted = false;
  // Both counters restart, so a path left half done in an earlier showing begins again at the kind
  // page.
  m_siteStep = m_listStep = 1;
  m_site->setChecked(true);
  showPage(KindPage);
  showFinishPage(false);
  // Step 1 has nothing to go back to; next() shows the button again on every step forward.
  m_back->hide();
}

void ProjectWizard::showPage(Page page) { m_pages->setCurrentIndex(page); }

// With false the current page is left as it is, and only Next and the Cancel caption are restored,
// so callers switch the page themselves.
void ProjectWizard::showFinishPage(bool shown) {
  if (shown)
    showPage(FinishPage);
  m_next->setVisible(!shown);
  m_cancelOrFinish->setText(
      shown ? captionText(m_context, kSection, 6, "Готово")
            : captionText(m_context, kSection, 5, "Отмена"));
}

void ProjectWizard::fillDepthLimit() {
  // The address as typed: a bare host name proposes 2.
  const QString typed = m_address->text();
  // For example "host/docs/" has two slashes, giving 4, and "host" gives 2.
  m_depth->setText(QString::number(typed.count('/') + 2));
}

void ProjectWizard::next() {
  // This is a reference into the chosen path's counter. Each failed check below writes it back,
  // for example current = 2 keeps the file page showing with the counter unchanged.
  int &current = step();
  ++current;
  m_back->show();
  const bool site = sitePath();
  if (current == 2) {
    // Entering step 2 going forward always proposes the default path again, replacing a path typed
    // on an earlier pass.
    m_path->setText(m_defaultPath);
    showPage(FilePage);
    return;
  }
  if (current == 3) {
    // Declining the overwrite puts the counter back to 2 and leaves the file page in view.
    if (fileExists(shell::coreText(m_path->text())) &&
        !askYesNo(m_ui, entry(m_context, texts::kTheProjectFileAlreadyExistsOverwriteInFormLoadURLs))) {
      current = 2;
      return;
    }
    if (site) {
      showPage(AddressPage);
      // The clipboard replaces the address only when it yields one; otherwise the address from an
      // earlier pass stays.
      if (const QClipboard *clipboard = QApplication::clipboard()) {
        std::string taken = project::clipboardStartAddress(
            shell::coreText(clipboard->text()), project::kWizardMarkers);
        if (!taken.empty())
          m_address->setText(QString::fromStdString(taken));
      }
    } else {
      // Going forward onto the list page clears the addresses and template from an earlier pass;
      // going back onto it in back() keeps them.
      m_addresses->clear();
      m_template->clear();
      showPage(ListPage);
    }
    return;
  }
  if (site && current == 4) {
    const std::string address = shell::coreText(m_address->text());
    // An empty address silently holds the step on the address page.
    if (address.empty()) {
      current = 3;
      return;
    }
    if (toLowerAscii(address).find("www.") == std::string::npos &&
        askYesNo(m_ui, entry(m_context, texts::kTheStartAddressHasNoWww))) {
      m_address->setText(
          QString::fromStdString(project::withWwwPrefix(address)));
      m_address->setFocus();
      current = 3;
      return;
    }
    fillDepthLimit();
    showPage(SettingsPage);
    return;
  }
  // The list path cannot reach the finish page with no addresses.
  if (!site && current == 4 && m_addresses->toPlainText().isEmpty()) {
    current = 3;
    return;
  }
  // The finish page is step 5 on the site path and step 4 on the list path: a list path at step 3
  // reaches 4 here.
  current = site ? 5 : 4;
  showFinishPage(true);
}

void ProjectWizard::back() {
  int &current = step();
  // The counter never goes below 1.
  current = std::max(1, current - 1);
  // Leaving the finish page restores Next and the Cancel caption before any page is shown.
  showFinishPage(false);
  switch (current) {
  case 1:
    showPage(KindPage);
    m_back->hide();
    break;
  case 2:
    showPage(FilePage);
    break;
  case 3:
    showPage(sitePath() ? AddressPage : ListPage);
    break;
  // Only the site path reaches this case, coming back from the finish page at step 5. The depth is
  // proposed again from the address, which replaces a depth the user typed.
  default:
    fillDepthLimit();
    showPage(SettingsPage);
    break;
  }
}

void ProjectWizard::generate() {
  // Without a # there is nothing to count into, so the button does nothing and shows no message.
  if (!m_template->text().contains('#'))
    return;
  // Each field must be a whole number from 0 to 65535, so the 16-bit casts below lose nothing. The
  // field's object name is passed as its label, and the first bad field stops the generation.
  auto from =
      wholeNumberField(m_context, m_ui, m_from, m_from->objectName(), 0, 65535);
  if (!from)
    return;
  auto to =
      wholeNumberField(m_context, m_ui, m_to, m_to->objectName(), 0, 65535);
  if (!to)
    return;
  auto by =
      wholeNumberField(m_context, m_ui, m_step, m_step->objectName(), 0, 65535);
  if (!by)
    return;
  auto lines = project::hashCounterAddresses(
      shell::coreText(m_template->text()), static_cast<std::uint16_t>(*from),
      static_cast<std::uint16_t>(*to), static_cast<std::uint16_t>(*by));
  QStringList shown;
  for (const std::string &line : lines)
    shown << QString::fromStdString(line);
  // The generated lines are added below the existing ones rather than replacing them; an empty
  // result adds nothing.
  if (!shown.isEmpty())
    m_addresses->appendPlainText(shown.join('\n'));
}

void ProjectWizard::finish(bool thenConnectionSettings) {
  const std::string path = shell::coreText(m_path->text());
  const project::ProjectInfo info{todayShortDate(), loginUserName(), ""};
  project::ProjectSettings written;
  Status status;
  if (sitePath()) {
    // The three numbers are read before anything is written.
    auto depth = wholeNumberField(m_context, m_ui, m_depth,
                                  utf8("Глубина сканирования"), 0, 65535);
    if (!depth)
      return;
    auto timeout = wholeNumberField(m_context, m_ui, m_timeout,
                                    utf8("Время ожидания ответа сервера"), 0,
                                    2'147'483'647);
    if (!timeout)
      return;
    auto streams = wholeNumberField(m_context, m_ui, m_streams,
                                    utf8("Кол-во потоков для скачивания"), 0,
                                    2'147'483'647);
    if (!streams)
      return;
    project::SiteProjectRequest request;
    request.path = path;
    request.typedAddress = shell::coreText(m_address->text());
    request.onlyFromSite = m_onlySite->isChecked();
    request.findEmails = m_emails->isChecked();
    request.info = info;
    request.depthLimit = *depth;
    request.timeoutSec = *timeout;
    request.threads = *streams;
    // The folder is made first; if that fails, no project file is written.
    status = makeProjectFolder(path);
    if (status)
      status =
          project::createSiteProject(request, m_context.protector, written);
  } else {
    project::KnownLinksProjectRequest request;
    request.path = path;
    request.addresses = fieldLines(m_addresses->toPlainText());
    request.referer = shell::coreText(m_referer->text());
    request.info = info;
    status = makeProjectFolder(path);
    if (status)
      status = project::createKnownLinksProject(request, m_context.protector,
                                                written);
  }
  // On failure the dialog stays open on the finish page and m_createdPath stays empty, so the
  // caller sees that nothing was made.
  if (!status) {
    m_ui.showMessage(MessageKind::Error, status.error().describe(),
                     MessageButtons::Ok);
    return;
  }
  // The path and the flag are set only on success, just before accept(), so the caller reads them
  // only after a created project.
  m_createdPath = QString::fromStdString(path);
  m_connectionSettingsWanted = thenConnectionSettings;
  accept();
}

} // namespace korvex::dialogs
