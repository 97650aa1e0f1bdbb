// The connection dialog TForm3; see connection_dialog.h.
#include "dialogs/connection_dialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/language_texts.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "settings/program_settings.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {
namespace {

// Captioned controls and their entries of language section 4.
struct Caption {
  // The widget's object name, looked up with findChild in applyLanguage.
  const char* name;
  int entry;
};
// Entries 0, 19 and 20 are not listed because applyLanguage sets the window title and the tab
// texts from them directly.
constexpr Caption kCaptions[] = {
    {"RadioButton1", 1}, {"RadioButton2", 2}, {"XPSectionLabel4", 3}, {"Label1", 4},   {"Label2", 5},
    {"CheckBox2", 6},    {"Label33", 7},      {"Label34", 8},         {"Button3", 9},  {"Label3", 10},
    {"tfXPButton3", 11}, {"XPSectionLabel1", 12}, {"Button_Add", 13}, {"CheckBox1", 14}, {"Label7", 15},
    {"XPSectionLabel2", 16}, {"Label5", 17}, {"Label6", 18}, {"Label4", 21}, {"CheckBoxAllKinds", 22},
};
// The controls the choice of the existing connection disables.
constexpr const char* kDialControls[] = {"LMDComboBox1", "CheckBoxAllKinds", "Button_Add", "ListBox1",
                                          "Button_Del",   "Button_Up",        "Button_Down", "Edit1",
                                          "edit2",        "XPSectionLabel4",  "XPSectionLabel1", "Label1",
                                          "Label2",       "Label3"};
// The controls the proxy check box enables.
constexpr const char* kProxyControls[] = {"ProxyName", "ProxyPort", "ProxyLogin", "ProxyPassword", "Label33",
                                           "Label34",   "Label5",    "Label6",     "XPSectionLabel2", "tfXPButton3"};

// Zero and negative values show as an empty field rather than 0.
QString numberText(long long value) { return value > 0 ? QString::number(value) : QString(); }

}  // namespace

// The environment and gsettings readers start as the real system sources; setSystemProxySources
// can replace them after construction.
ConnectionDialog::ConnectionDialog(shell::ProgramContext& context, UserInterface& ui,
                                   settings::ConnectionSettings& settings, net::Dialler* dialler, QWidget* parent)
    : QDialog(parent),
      m_context(context),
      m_ui(ui),
      m_settings(settings),
      m_dialler(dialler),
      m_environment(net::processEnvironment()),
      m_gsettings(net::runGsettings()) {
  setObjectName("TForm3");
  auto* layout = new QVBoxLayout(this);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName("PageControl1");
  // The tab texts start empty and are filled by applyLanguage at the end of the constructor.
  m_pages->addTab(buildConnectionPage(), QString());
  m_pages->addTab(buildProxyPage(), QString());
  layout->addWidget(m_pages);

  const OkCancelRow buttons = buildOkCancelRow(this, "Ok", QString(), EnterOnCancel::PressesOk);
  layout->addLayout(buttons.row);
  // OK closes the dialog only when save succeeds; otherwise the dialog stays open with the user's
  // input intact.
  connect(buttons.ok, &QPushButton::clicked, this, [this] {
    if (save()) accept();
  });
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
  applyLanguage();
}

QWidget* ConnectionDialog::buildConnectionPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet1");
  auto* layout = new QVBoxLayout(page);
  m_dials = new QRadioButton(page);
  m_dials->setObjectName("RadioButton1");
  m_existing = new QRadioButton(page);
  m_existing->setObjectName("RadioButton2");
  layout->addWidget(m_dials);
  layout->addWidget(m_existing);
  addEntryChooser(page, layout);
  addDialList(page, layout);
  layout->addLayout(buildDialNumbers(page));
  m_skipCheck = new QCheckBox(page);
  m_skipCheck->setObjectName("CheckBox1");
  // Hidden until chooseExisting shows it for the existing-connection choice.
  m_skipCheck->hide();
  layout->addWidget(m_skipCheck);
  auto* note = new QLabel(page);
  note->setObjectName("Label4");
  note->setWordWrap(true);
  layout->addWidget(note);
  layout->addStretch(1);
  // Checked before m_existing's toggled signal is connected, so building the page does not run
  // chooseExisting.
  m_dials->setChecked(true);
  // Only m_existing is watched: in the exclusive pair, checking either button toggles it, so one
  // handler covers both directions.
  connect(m_existing, &QRadioButton::toggled, this, [this](bool on) { chooseExisting(on); });
  return page;
}

void ConnectionDialog::addEntryChooser(QWidget* page, QVBoxLayout* layout) {
  auto* entryHeading = new QLabel(page);
  entryHeading->setObjectName("XPSectionLabel4");
  layout->addWidget(entryHeading);
  auto* entryRow = new QHBoxLayout;
  m_entry = new QComboBox(page);  // not editable: only the listed entries are offered
  m_entry->setObjectName("LMDComboBox1");
  m_entry->setMinimumWidth(220);
  auto* add = new QPushButton(page);
  add->setObjectName("Button_Add");
  add->setAutoDefault(false);
  entryRow->addWidget(m_entry, 1);
  entryRow->addWidget(add);
  layout->addLayout(entryRow);
  m_allKinds = new QCheckBox(page);
  m_allKinds->setObjectName("CheckBoxAllKinds");
  layout->addWidget(m_allKinds);
  // Says why the entry box is empty when nothing can be dialled.
  m_phoneBookNote = new QLabel(page);
  m_phoneBookNote->setObjectName("PhoneBookNote");
  m_phoneBookNote->setWordWrap(true);
  m_phoneBookNote->hide();
  layout->addWidget(m_phoneBookNote);
  connect(add, &QPushButton::clicked, this, [this] {
    // Empty text and a list already at kMaxDialListEntries lines are silently ignored; the same
    // entry can be added more than once.
    if (m_entry->currentText().isEmpty() || m_list->count() >= static_cast<int>(settings::kMaxDialListEntries)) return;
    m_list->addItem(m_entry->currentText());
  });
  // Ticking the box relists the phone book and resets the chooser to the active entry.
  connect(m_allKinds, &QCheckBox::toggled, this, [this] { fillPhoneBook(); });
}

void ConnectionDialog::addDialList(QWidget* page, QVBoxLayout* layout) {
  auto* listHeading = new QLabel(page);
  listHeading->setObjectName("XPSectionLabel1");
  layout->addWidget(listHeading);
  auto* listRow = new QHBoxLayout;
  m_list = new QListWidget(page);
  m_list->setObjectName("ListBox1");
  m_list->setMaximumHeight(110);
  auto* listButtons = new QVBoxLayout;
  auto listButton = [&](const char* name) {
    auto* button = new QPushButton(page);
    button->setObjectName(name);
    button->setAutoDefault(false);
    listButtons->addWidget(button);
    return button;
  };
  // Deleting the item removes it from the list; with no current item this deletes a null pointer,
  // which does nothing.
  connect(listButton("Button_Del"), &QPushButton::clicked, this, [this] { delete m_list->currentItem(); });
  connect(listButton("Button_Up"), &QPushButton::clicked, this, [this] { moveSelected(-1); });
  connect(listButton("Button_Down"), &QPushButton::clicked, this, [this] { moveSelected(1); });
  listButtons->addStretch(1);
  listRow->addWidget(m_list, 1);
  listRow->addLayout(listButtons);
  layout->addLayout(listRow);
  // WidgetShortcut limits the Delete key to times when the list itself has focus, so Delete in a
  // text field is unaffected.
  auto* deleteKey = new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut);
  connect(deleteKey, &QShortcut::activated, this, [this] { delete m_list->currentItem(); });
}

QGridLayout* ConnectionDialog::buildDialNumbers(QWidget* page) {
  auto* numbers = new QGridLayout;
  auto* attemptsLabel = new QLabel(page);
  attemptsLabel->setObjectName("Label1");
  m_attempts = new QLineEdit("10", page);
  m_attempts->setObjectName("Edit1");
  // The validator keeps typed values within 1 to 9999 but still lets the field be empty, which
  // numberFieldEmpty then catches.
  m_attempts->setValidator(new QIntValidator(1, 9999, m_attempts));
  auto* intervalLabel = new QLabel(page);
  intervalLabel->setObjectName("Label2");
  m_interval = new QLineEdit("5", page);
  m_interval->setObjectName("edit2");
  // A pause of 0 is allowed, unlike the attempts count.
  m_interval->setValidator(new QIntValidator(0, 86400, m_interval));
  auto* unit = new QLabel(page);
  unit->setObjectName("Label3");
  numbers->addWidget(attemptsLabel, 0, 0);
  numbers->addWidget(m_attempts, 0, 1);
  numbers->addWidget(intervalLabel, 1, 0);
  numbers->addWidget(m_interval, 1, 1);
  numbers->addWidget(unit, 1, 2);
  numbers->setColumnStretch(3, 1);
  return numbers;
}

QWidget* ConnectionDialog::buildProxyPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet2");
  auto* layout = new QVBoxLayout(page);
  auto* note = new QLabel(page);
  note->setObjectName("Label7");
  note->setWordWrap(true);
  layout->addWidget(note);
  m_useProxy = new QCheckBox(page);
  m_useProxy->setObjectName("CheckBox2");
  layout->addWidget(m_useProxy);
  auto* server = new QFormLayout;
  auto* nameLabel = new QLabel(page);
  nameLabel->setObjectName("Label33");
  m_proxyName = new QLineEdit(page);
  m_proxyName->setObjectName("ProxyName");
  auto* portLabel = new QLabel(page);
  portLabel->setObjectName("Label34");
  // Starts at 10, but showProxy clears or overwrites it on each load.
  m_proxyPort = new QLineEdit("10", page);
  m_proxyPort->setObjectName("ProxyPort");
  m_proxyPort->setValidator(new QIntValidator(0, 65535, m_proxyPort));
  server->addRow(nameLabel, m_proxyName);
  server->addRow(portLabel, m_proxyPort);
  layout->addLayout(server);
  auto* import = new QPushButton(page);
  import->setObjectName("tfXPButton3");
  import->setAutoDefault(false);
  layout->addWidget(import, 0, Qt::AlignLeft);
  auto* loginHeading = new QLabel(page);
  loginHeading->setObjectName("XPSectionLabel2");
  layout->addWidget(loginHeading);
  const LogInForm login = buildLogInForm(page, {"Label5", "ProxyLogin", "Label6", "ProxyPassword"});
  m_proxyLogin = login.userName;
  m_proxyPassword = login.password;
  layout->addLayout(login.form);
  layout->addStretch(1);
  connect(m_useProxy, &QCheckBox::toggled, this, [this](bool on) { enableProxy(on); });
  connect(import, &QPushButton::clicked, this, [this] { importSystemProxy(); });
  // The proxy controls start disabled to match the unchecked box, since leaving the box unchecked
  // emits no toggle.
  enableProxy(false);
  return page;
}

QString ConnectionDialog::text(int entry) const {
  // Entries are looked up in section 4 and then converted by displayText for the current language
  // name.
  return shell::displayText(m_context.language.entry(kLanguageSectionConnect, entry), m_context.languageName);
}

void ConnectionDialog::setSystemProxySources(net::EnvironmentReader environment, net::GsettingsReader gsettings) {
  m_environment = std::move(environment);
  m_gsettings = std::move(gsettings);
}

void ConnectionDialog::applyLanguage() {
  setWindowTitle(text(0));
  m_pages->setTabText(0, text(19));
  m_pages->setTabText(1, text(20));
  // A control that is missing, or is neither a label nor a button, is skipped.
  for (const Caption& c : kCaptions) {
    QObject* object = findChild<QObject*>(c.name);
    if (auto* label = qobject_cast<QLabel*>(object))
      label->setText(text(c.entry));
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
      button->setText(text(c.entry));
  }
  // The list buttons have no entries of their own: arrows and a cross say enough.
  findChild<QPushButton*>("Button_Del")->setText(QString::fromUtf8("✕"));
  findChild<QPushButton*>("Button_Up")->setText(QString::fromUtf8("▲"));
  findChild<QPushButton*>("Button_Down")->setText(QString::fromUtf8("▼"));
}

void ConnectionDialog::changeEvent(QEvent* event) {
  // Passed on to QDialog after the captions are redone, so the base handling still runs.
  if (event->type() == QEvent::LanguageChange) applyLanguage();
  QDialog::changeEvent(event);
}

int ConnectionDialog::openFromCommand() {
  // Captions come first, then the values, then always the first tab, before the modal loop; the
  // result is exec's return value.
  applyLanguage();
  load();
  m_pages->setCurrentIndex(0);
  return exec();
}

void ConnectionDialog::load() {
  const settings::ConnectionSettings stored =
      settings::readConnectionDialogSettings(m_context.settings, m_context.protector);
  // storeInFile is always taken from the file, even when the rest of the in-memory settings are
  // kept.
  m_settings.storeInFile = stored.storeInFile;
  // Kept in the file: the file's values become the ones in memory. Otherwise the
  // dialog shows what is in force.
  if (stored.storeInFile) {
    // previousEntry is carried over from memory rather than taken from the file.
    const std::string previous = m_settings.previousEntry;
    m_settings = stored;
    m_settings.previousEntry = previous;
  }
  const settings::ConnectionSettings& s = m_settings;
  m_list->clear();
  if (!s.usesExistingConnection()) {
    for (const auto& entry : s.dialList) m_list->addItem(QString::fromStdString(entry));
    // A stored attempts count of 0 or less shows kDefaultDialAttempts instead.
    m_attempts->setText(numberText(s.dialAttempts > 0 ? s.dialAttempts : settings::kDefaultDialAttempts));
    // A pause of 0 stays 0 when the settings are kept in the file; otherwise a pause of 0 or less
    // shows kDefaultDialInterval.
    m_interval->setText(QString::number(s.dialInterval > 0 || s.storeInFile ? s.dialInterval
                                                                             : settings::kDefaultDialInterval));
    m_dials->setChecked(true);
    // Called explicitly because the toggled handler runs only when the check actually changes, so
    // in some cases it runs twice.
    chooseExisting(false);
  } else {
    // The skip-check box is set from the settings only in this branch; in the dialling branch it
    // keeps its previous state.
    m_skipCheck->setChecked(s.skipConnectionCheck);
    m_existing->setChecked(true);
    chooseExisting(true);
  }
  showProxy(s);
  // Filled last, so the chooser reflects the active entry of the settings just loaded.
  fillPhoneBook();
}

void ConnectionDialog::showProxy(const settings::ConnectionSettings& s) {
  m_useProxy->setChecked(s.proxyEnabled);
  if (s.proxyEnabled) {
    m_proxyName->setText(QString::fromStdString(s.proxyHost));
    m_proxyPort->setText(numberText(s.proxyPort));
    m_proxyLogin->setText(QString::fromStdString(s.proxyLogin));
    m_proxyPassword->setText(QString::fromStdString(s.proxyPassword));
  } else {
    m_proxyName->clear();
    m_proxyPort->clear();
  }
  enableProxy(s.proxyEnabled);
}

void ConnectionDialog::fillPhoneBook() {
  m_entry->clear();
  m_phoneBookNote->hide();
  const QString active = QString::fromStdString(m_settings.activeEntry);
  // Without a dialler the box stays empty and no note is shown.
  if (!m_dialler) return;
  Status available = m_dialler->checkAvailable();
  // A failed availability check becomes the same kind of error result, so both failures take one
  // path below.
  auto entries = available ? m_dialler->listEntries(m_allKinds->isChecked())
                           : Result<std::vector<net::PhoneBookEntry>>(available.error());
  if (!entries) {
    // Nothing can be dialled: the box stays empty and the note says why.
    const int why = entries.error().code == ErrorCode::Unsupported ? 285 : 286;
    m_phoneBookNote->setText(shell::displayText(m_context.language.entry(1, why), m_context.languageName));
    m_phoneBookNote->show();
    return;
  }
  for (const auto& entry : *entries) m_entry->addItem(QString::fromStdString(entry.name));
  const int at = m_entry->findText(active);
  // When the active entry is not listed, the box keeps its first item.
  if (at >= 0) m_entry->setCurrentIndex(at);
}

void ConnectionDialog::chooseExisting(bool existing) {
  if (existing) {
    // The entry is remembered only while the settings still name a dialled entry, so the
    // existing-connection marker never replaces it.
    if (!m_settings.usesExistingConnection()) m_settings.previousEntry = m_settings.activeEntry;
  } else {
    const int at = m_entry->findText(QString::fromStdString(m_settings.activeEntry));
    if (at >= 0) m_entry->setCurrentIndex(at);
    // Values of 0 or less leave the fields as they are.
    if (m_settings.dialAttempts > 0) m_attempts->setText(QString::number(m_settings.dialAttempts));
    if (m_settings.dialInterval > 0) m_interval->setText(QString::number(m_settings.dialInterval));
  }
  // Every listed control that exists is enabled exactly when dialling is chosen.
  for (const char* name : kDialControls)
    if (auto* widget = findChild<QWidget*>(name)) widget->setEnabled(!existing);
  m_skipCheck->setVisible(existing);
}

void ConnectionDialog::enableProxy(bool on) {
  for (const char* name : kProxyControls)
    if (auto* widget = findChild<QWidget*>(name)) widget->setEnabled(on);
}

void ConnectionDialog::moveSelected(int step) {
  const int row = m_list->currentRow();
  const int target = row + step;
  // Nothing moves when there is no selection or the item is at either end, e.g. Up on row 0 gives
  // a target of -1.
  if (row < 0 || target < 0 || target >= m_list->count()) return;
  QListWidgetItem* item = m_list->takeItem(row);
  m_list->insertItem(target, item);
  // Reselecting the moved row lets repeated presses keep moving the same item.
  m_list->setCurrentRow(target);
}

bool ConnectionDialog::numberFieldEmpty() const {
  // Only the dialling choice needs the numbers; with the existing connection, empty fields are
  // accepted.
  return m_dials->isChecked() && (m_attempts->text().trimmed().isEmpty() || m_interval->text().trimmed().isEmpty());
}

bool ConnectionDialog::save() {
  if (numberFieldEmpty()) return false;
  // Fields not set below, such as previousEntry, are carried over from the settings in memory.
  settings::ConnectionSettings s = m_settings;
  // storeInFile is taken from the program flag at save time, not from what load read.
  s.storeInFile = m_context.settings.readFlag(settings::kSaveInternetSettings);
  if (m_dials->isChecked()) {
    s.dialAttempts = m_attempts->text().toInt();
    s.dialInterval = m_interval->text().toInt();
    s.dialList.clear();
    for (int i = 0; i < m_list->count(); ++i) s.dialList.push_back(shell::coreText(m_list->item(i)->text()));
    // The list position restarts at 1, and the active entry becomes the list's first line, or the
    // chooser's text when the list is empty.
    s.dialListPos = 1;
    s.activeEntry = s.dialList.empty() ? shell::coreText(m_entry->currentText()) : s.dialList.front();
  } else {
    s.dialList.clear();
    // The dial list is cleared, but the attempts and the pause keep their previous values.
    s.activeEntry = std::string(settings::kExistingConnection);
    s.skipConnectionCheck = m_skipCheck->isChecked();
  }
  s.proxyEnabled = m_useProxy->isChecked();
  if (s.proxyEnabled) {
    s.proxyHost = shell::coreText(m_proxyName->text().trimmed());
    // An empty port saves 0; toLong also gives 0 for any text it cannot read.
    s.proxyPort = m_proxyPort->text().trimmed().isEmpty() ? 0 : m_proxyPort->text().toLong();
    s.proxyLogin = shell::coreText(m_proxyLogin->text());
    s.proxyPassword = shell::coreText(m_proxyPassword->text());
  } else {
    s.proxyHost.clear();
    s.proxyPort = 0;
    s.proxyLogin.clear();
    s.proxyPassword.clear();
  }
  if (Status saved = settings::saveConnectionDialogSettings(m_context.settings, m_context.protector, s); !saved) {
    // Nothing was written; the settings in memory stay as they were.
    m_ui.showMessage(MessageKind::Error, m_context.language.entry(texts::kTheProxyPasswordCouldNotBe) + " " + saved.error().describe(),
                     MessageButtons::Ok);
    return false;
  }
  // Only now does the shared settings object change.
  m_settings = std::move(s);
  return true;
}

void ConnectionDialog::importSystemProxy() {
  // Uses whichever sources are set: the real ones, unless setSystemProxySources replaced them.
  const auto proxy = net::findSystemProxy(m_environment, m_gsettings);
  if (!proxy) {
    m_ui.showMessage(MessageKind::Information, m_context.language.entry(texts::kNoProxyServerIsSetIn), MessageButtons::Ok);
    return;
  }
  m_proxyName->setText(QString::fromStdString(proxy->host));
  // The check box and the log-in fields are left as they were.
  m_proxyPort->setText(QString::fromStdString(proxy->port));
}

void ConnectionDialog::closeEvent(QCloseEvent* event) {
  // Closing by the window's button is refused while a number field is empty.
  if (numberFieldEmpty()) {
    // Ignoring the event keeps the window open; the user must fill the field or choose the
    // existing connection.
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace korvex::dialogs
