/*
 * Builds and runs the known-links project dialog on top of ProjectCreationDialog. Its list page
 * holds an address list that can be typed, imported or cleared, and its generator page has two
 * counters whose values feed project::generateAddresses; the info page comes from the base class.
 * The constructor builds every control once, and prepare resets them before each showing. Changes
 * to the list or the path re-evaluate whether Ok is enabled. confirm packs the list, referer,
 * log-in and info into a KnownLinksProjectRequest and writes it through createProject.
 */
#include "dialogs/known_links_dialog.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/system_info.h"
#include "common/text.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "project/project_writer.h"
#include "project/start_address.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {
namespace {

// Language section for the window title and the message entries 31 to 34 used below.
constexpr int kSection = 5; // "form_loadURLs"

QString utf8(const char *text) { return QString::fromUtf8(text); }

} // namespace

KnownLinksDialog::KnownLinksDialog(shell::ProgramContext &context,
                                   UserInterface &ui, std::string &lastFolder,
                                   QWidget *parent)
    : ProjectCreationDialog(context, ui, lastFolder, parent) {
  setObjectName("TForm5");
  setModal(true);
  auto *layout = new QVBoxLayout(this);
  m_pages = named(new QTabWidget(this), "PageControl1");
  m_pages->addTab(buildListPage(), utf8("Список ссылок"));
  m_pages->addTab(buildGeneratorPage(), utf8("Генератор ссылок"));
  m_pages->addTab(buildInfoPage("TabSheet3", "Memo2"), utf8("Информация"));
  layout->addWidget(m_pages);
  // The inherited Ok/Cancel row runs confirm for Ok.
  layout->addLayout(buildOkCancel([this] { confirm(); }));
  resize(600, 460);
}

QWidget *KnownLinksDialog::buildListPage() {
  auto *page = named(new QWidget, "TabSheet1");
  auto *form = new QFormLayout(page);
  m_path = named(new QLineEdit(page), "XPEdit1");
  // Read-only: the path changes only through Browse or prepare, and confirm writes back the path
  // with the project extension.
  m_path->setReadOnly(true);
  auto *browse = named(new QPushButton(utf8("Просмотр..."), page), "Button1");
  browse->setAutoDefault(false);
  auto *pathRow = new QHBoxLayout;
  pathRow->addWidget(m_path, 1);
  pathRow->addWidget(browse);
  form->addRow(utf8("Файл проекта:"), pathRow);

  m_list = named(new QPlainTextEdit(page), "Memo1");
  m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
  // The custom menu replaces the standard edit menu and offers only clearing the list.
  m_list->setContextMenuPolicy(Qt::CustomContextMenu);
  auto *listMenu = named(new QMenu(m_list), "PopupMenu1");
  auto *clear = named(listMenu->addAction(utf8("Очистить список")), "N3");
  connect(clear, &QAction::triggered, m_list, &QPlainTextEdit::clear);
  connect(m_list, &QWidget::customContextMenuRequested, this,
          [this, listMenu](const QPoint &at) {
            listMenu->popup(m_list->mapToGlobal(at));
          });
  form->addRow(utf8("Список ссылок:"), m_list);
  auto *import =
      named(new QPushButton(utf8("Импортировать ссылки из файла..."), page),
            "SpeedButton1");
  import->setAutoDefault(false);
  form->addRow(import);
  m_referer = named(new QLineEdit(page), "tfXPEdit2");
  form->addRow(utf8("Укажите  REFERER-ссылку:"), m_referer);
  auto *login =
      named(new QGroupBox(utf8("Настройки авторизации"), page), "GroupBox1");
  const LogInForm logIn = addProjectLogInRows(new QFormLayout(login), login);
  m_login = logIn.userName;
  m_password = logIn.password;
  form->addRow(login);

  connect(browse, &QPushButton::clicked, this,
          [this] { chooseFile(texts::kKorvexProjectsInFormLoadURLs); });
  connect(import, &QPushButton::clicked, this, [this] { importAddresses(); });
  // Ok depends on both the list and the path, so a change to either re-checks it.
  connect(m_list, &QPlainTextEdit::textChanged, this,
          [this] { updateOkState(); });
  connect(m_path, &QLineEdit::textChanged, this, [this] { updateOkState(); });
  return page;
}

KnownLinksDialog::CounterControls
KnownLinksDialog::buildCounter(QWidget *parent, int number) {
  CounterControls c;
  // number is 1 or 2. It picks the caption, the object names and, for 2, the digit-only validator.
  const bool first = number == 1;
  c.group = named(new QGroupBox(first ? utf8("Параметры первого счетчика")
                                      : utf8("Параметры второго счетчика"),
                                parent),
                  QString("GroupBox%1").arg(number + 1));
  auto *grid = new QGridLayout(c.group);
  c.numeric = named(new QRadioButton(utf8("Цифровой"), c.group),
                    QString("XPRadioButton%1").arg(first ? 3 : 5));
  c.letters = named(new QRadioButton(utf8("Буквенный"), c.group),
                    QString("XPRadioButton%1").arg(first ? 4 : 6));
  c.numeric->setChecked(true);
  grid->addWidget(c.numeric, 0, 0);
  grid->addWidget(c.letters, 0, 1);
  c.startLabel = new QLabel(utf8("Начальное состояние:"), c.group);
  c.endLabel = new QLabel(utf8("Конечное состояние:"), c.group);
  c.stepLabel = new QLabel(utf8("Шаг изменения:"), c.group);
  c.start =
      named(new QLineEdit("1", c.group), QString("Edit_nach%1").arg(number));
  c.end = named(new QLineEdit("1", c.group), QString("Edit_kon%1").arg(number));
  c.step =
      named(new QLineEdit("1", c.group), QString("Edit_step%1").arg(number));
  c.startLetter =
      named(new QComboBox(c.group), QString("nach_bukv%1").arg(number));
  c.endLetter =
      named(new QComboBox(c.group), QString("kon_bukv%1").arg(number));
  // Both combos list the same letters in the same order, so readCounter can take their indexes as
  // positions in kCounterLetters.
  for (char letter : project::kCounterLetters) {
    c.startLetter->addItem(QString(QChar(letter)));
    c.endLetter->addItem(QString(QChar(letter)));
  }
  if (!first) {
    // The second counter's number fields take digits only.
    auto *digits =
        new QRegularExpressionValidator(QRegularExpression("[0-9]*"), c.group);
    for (QLineEdit *edit : {c.start, c.end, c.step})
      edit->setValidator(digits);
  }
  grid->addWidget(c.startLabel, 1, 0);
  grid->addWidget(c.start, 1, 1);
  grid->addWidget(c.startLetter, 1, 2);
  grid->addWidget(c.endLabel, 2, 0);
  grid->addWidget(c.end, 2, 1);
  grid->addWidget(c.endLetter, 2, 2);
  grid->addWidget(c.stepLabel, 3, 0);
  grid->addWidget(c.step, 3, 1);
  // The two radio buttons share a group box and exclude each other, so the numeric button's
  // toggled covers both choices. The handler looks the counter up by number because c is a local
  // that is only copied into m_counters after return.
  connect(c.numeric, &QRadioButton::toggled, this,
          [this, number] { showCounterKind(m_counters[number - 1]); });
  return c;
}

QWidget *KnownLinksDialog::buildGeneratorPage() {
  auto *page = named(new QWidget, "TabSheet2");
  auto *layout = new QVBoxLayout(page);
  auto *templateRow = new QFormLayout;
  m_template = named(new QLineEdit(page), "Edit1");
  templateRow->addRow(utf8("Шаблон ссылки:"), m_template);
  layout->addLayout(templateRow);
  auto *countRow = new QHBoxLayout;
  m_oneCounter =
      named(new QRadioButton(utf8("Один счетчик #1"), page), "XPRadioButton1");
  m_twoCounters =
      named(new QRadioButton(utf8("Два счетчика #2"), page), "XPRadioButton2");
  countRow->addWidget(m_oneCounter);
  countRow->addWidget(m_twoCounters);
  layout->addLayout(countRow);
  auto *counters = new QHBoxLayout;
  // Stored at index number - 1, which the toggled handler relies on.
  m_counters[0] = buildCounter(page, 1);
  m_counters[1] = buildCounter(page, 2);
  counters->addWidget(m_counters[0].group);
  counters->addWidget(m_counters[1].group);
  layout->addLayout(counters);
  m_sequence = named(
      new QGroupBox(utf8("Последовательность срабатывания счетчиков"), page),
      "GroupBox4");
  auto *sequence = new QVBoxLayout(m_sequence);
  m_nested =
      named(new QRadioButton(
                utf8("Один такт первого счетчика, потом полный цикл второго"),
                m_sequence),
            "XPRadioButton7");
  m_sideBySide =
      named(new QRadioButton(utf8("Счетчики работают одноременно"), m_sequence),
            "XPRadioButton8");
  sequence->addWidget(m_nested);
  sequence->addWidget(m_sideBySide);
  layout->addWidget(m_sequence);
  auto *generate =
      named(new QPushButton(utf8("Сгенерировать ссылки"), page), "Button4");
  generate->setAutoDefault(false);
  layout->addWidget(generate, 0, Qt::AlignRight);

  // Only a click tells the user about a template that lacks its placeholders.
  connect(m_oneCounter, &QRadioButton::clicked, this,
          [this] { chooseCounterCount(false, true); });
  connect(m_twoCounters, &QRadioButton::clicked, this,
          [this] { chooseCounterCount(true, true); });
  // The lambda uses this->generate because the local button pointer named generate hides the
  // member.
  connect(generate, &QPushButton::clicked, this, [this] { this->generate(); });
  return page;
}

void KnownLinksDialog::prepare(const QString &defaultPath) {
  setWindowTitle(captionText(m_context, kSection, 0,
                             "Скачать документы по известным ссылкам"));
  m_createdPath.clear();
  m_path->setText(defaultPath);
  m_list->clear();
  resetInfo();
  m_oneCounter->setChecked(true);
  // tell is false, so resetting does not warn about an empty template.
  chooseCounterCount(false, false);
  for (CounterControls &counter : m_counters) {
    counter.numeric->setChecked(true);
    // Called directly because setChecked on an already checked button emits no toggled signal.
    showCounterKind(counter);
  }
  m_nested->setChecked(true);
  m_pages->setCurrentIndex(0);
  // Called explicitly because setting the path to the text it already holds emits no textChanged
  // signal.
  updateOkState();
}

void KnownLinksDialog::showCounterKind(const CounterControls &counter) {
  const bool numeric = counter.numeric->isChecked();
  // Numeric counters show start, end and step; letter counters hide them and show the two letter
  // combos. The start and end labels stay visible for both kinds.
  for (QWidget *w : std::initializer_list<QWidget *>{
           counter.start, counter.end, counter.step, counter.stepLabel})
    w->setVisible(numeric);
  counter.startLetter->setVisible(!numeric);
  counter.endLetter->setVisible(!numeric);
}

void KnownLinksDialog::chooseCounterCount(bool two, bool tell) {
  const QString text = m_template->text();
  if (tell) {
    // Example: with two counters and the template "x#1y", "#2" is missing and entry 33 is shown;
    // one counter needs only "#1" and shows entry 34. The group is enabled or disabled either way.
    bool lacking = two ? !text.contains("#1") || !text.contains("#2")
                       : !text.contains("#1");
    if (lacking)
      m_ui.showMessage(MessageKind::Information,
                       entry(m_context, kSection, two ? 33 : 34),
                       MessageButtons::Ok);
  }
  // The second counter and the sequence choice only apply with two counters.
  m_counters[1].group->setEnabled(two);
  m_sequence->setEnabled(two);
}

void KnownLinksDialog::updateOkState() {
  m_ok->setEnabled(!m_list->toPlainText().isEmpty() &&
                   !m_path->text().isEmpty());
}

void KnownLinksDialog::importAddresses() {
  auto text = [this](TextId id) {
    return shell::displayText(entry(m_context, id), m_context.languageName);
  };
  QString file = QFileDialog::getOpenFileName(
      this, text(texts::kImportLinksFromAFile), QString::fromStdString(m_lastFolder),
      text(texts::kTextFiles) + " (*.txt);;" + text(texts::kAllFiles) + " (*.*)");
  if (file.isEmpty())
    return;
  // On a read error only its description is shown, and the list is left unchanged.
  auto content = readWholeFile(shell::coreText(file));
  if (!content) {
    m_ui.showMessage(MessageKind::Error, content.error().describe(),
                     MessageButtons::Ok);
    return;
  }
  // Non-empty lines are appended after the existing list; empty lines in the file are skipped.
  for (const std::string &line : splitLines(*content))
    if (!line.empty())
      m_list->appendPlainText(shell::displayText(line, m_context.languageName));
}

std::optional<project::UrlCounter>
KnownLinksDialog::readCounter(const CounterControls &counter) {
  project::UrlCounter result;
  result.letters = counter.letters->isChecked();
  // A letter counter is read from the combo indexes, and its number fields are not validated.
  if (result.letters) {
    result.startLetter = counter.startLetter->currentIndex();
    result.endLetter = counter.endLetter->currentIndex();
    return result;
  }
  // Each field is checked in turn, and the first failure stops the read after wholeNumberField has
  // shown the warning and focused that field. The range 0 to 65535 fits std::uint16_t, so the
  // casts below keep the value.
  auto start = wholeNumberField(m_context, m_ui, counter.start,
                                counter.startLabel->text(), 0, 65535);
  if (!start)
    return std::nullopt;
  auto end = wholeNumberField(m_context, m_ui, counter.end,
                              counter.endLabel->text(), 0, 65535);
  if (!end)
    return std::nullopt;
  auto step = wholeNumberField(m_context, m_ui, counter.step,
                               counter.stepLabel->text(), 0, 65535);
  if (!step)
    return std::nullopt;
  // A field that reads 0 is taken as 1 and says so.
  for (QLineEdit *edit : {counter.start, counter.end, counter.step})
    if (edit->text().trimmed().toLongLong() == 0)
      edit->setText("1");
  result.start = static_cast<std::uint16_t>(*start);
  result.end = static_cast<std::uint16_t>(*end);
  result.step = static_cast<std::uint16_t>(*step);
  return result;
}

void KnownLinksDialog::generate() {
  const bool two = m_twoCounters->isChecked();
  // Every field is read before the first line is added.
  auto first = readCounter(m_counters[0]);
  if (!first)
    return;
  // With one counter, second keeps its default values.
  project::UrlCounter second;
  if (two) {
    auto read = readCounter(m_counters[1]);
    if (!read)
      return;
    second = *read;
  }
  // One counter gives One; two counters give Nested or SideBySide from the sequence radio buttons.
  const project::CounterMode mode = !two ? project::CounterMode::One
                                    : m_nested->isChecked()
                                        ? project::CounterMode::Nested
                                        : project::CounterMode::SideBySide;
  auto generated = project::generateAddresses(
      shell::coreText(m_template->text()), mode, *first, second);
  if (generated.problem != project::GeneratorProblem::None) {
    // NoFirstPlaceholder shows entry 32 and any other problem entry 31; no lines are added.
    int message =
        generated.problem == project::GeneratorProblem::NoFirstPlaceholder ? 32
                                                                           : 31;
    m_ui.showMessage(MessageKind::Error, entry(m_context, kSection, message),
                     MessageButtons::Ok);
    return;
  }
  // Switches to the list page so the appended lines are in view.
  m_pages->setCurrentIndex(0);
  QStringList lines;
  for (const std::string &line : generated.lines)
    lines << QString::fromStdString(line);
  m_list->appendPlainText(lines.join('\n'));
}

void KnownLinksDialog::confirm() {
  // Repeats the rule of updateOkState, so nothing is created from an empty list or path.
  if (!m_ok->isEnabled())
    return;
  std::string path = shell::coreText(m_path->text());
  // Existence is checked on the path as typed, before the extension is added; answering No leaves
  // the dialog open with its contents.
  if (fileExists(path) && !askYesNo(m_ui, entry(m_context, texts::kTheProjectFileAlreadyExistsOverwriteInFormLoadURLs)))
    return;
  path = project::withProjectExtension(path);
  m_path->setText(QString::fromStdString(path));
  // fieldLines drops only a final line end, so empty lines inside the list are kept and count
  // toward kStartListCapacity.
  std::vector<std::string> addresses = fieldLines(m_list->toPlainText());
  if (addresses.size() > project::kStartListCapacity) {
    m_ui.showMessage(MessageKind::Error,
                     "The list holds more than " +
                         std::to_string(project::kStartListCapacity) +
                         " addresses.",
                     MessageButtons::Ok);
    return;
  }
  project::KnownLinksProjectRequest request;
  request.path = path;
  request.addresses = std::move(addresses);
  request.referer = shell::coreText(m_referer->text());
  request.login = shell::coreText(m_login->text());
  request.password = shell::coreText(m_password->text());
  request.info = typedInfo();
  // The lambda captures the request by reference; written is a local that the writer fills and
  // that is not used afterward.
  createProject(path, [&] {
    project::ProjectSettings written;
    return project::createKnownLinksProject(request, m_context.protector,
                                            written);
  });
}

} // namespace korvex::dialogs
