/*
 * Builds the program settings dialog: three tab pages created once in the constructor, whose
 * controls are mostly found later by object name through findChild instead of being kept as
 * members. The table kFlagBoxes ties each check box to its ini section and caption entry, so
 * applyLanguage(), loadControls() and writeSettings() all walk the same rows in the same order.
 * openFromCommand() captions the controls, loads them and shows the dialog. OK validates the two
 * limit fields, writes every value in one batch and then calls the optional hooks. The language
 * box and the integration buttons act at once through hooks, without waiting for OK.
 */
#include "dialogs/program_settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <charconv>

#include "common/language_texts.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {
namespace {

using namespace korvex::shell;
using namespace korvex::settings;

// A check box of the dialog, the ini section whose "param" it shows, and its caption's
// entry of language section 14.
struct FlagBox {
  // Object name given to the check box; findChild looks the box up by it each time.
  const char* name;
  // Ini section whose kParam key holds the flag, written as "1" or "0".
  std::string_view section;
  // Entry of language section 14 that captions the box.
  int entry;
  const char* group;  // the group box it stands in
};

// In the order OK writes them.
constexpr FlagBox kFlagBoxes[] = {
    {"CheckBox1", kSavePositionAndSize, 5, "XPGroupBox2"},
    {"CheckBox9", kMinimizeInTray, 6, "XPGroupBox2"},
    {"CheckBox10", kShowBuffer, 10, "XPGroupBox2"},
    {"CheckBox2", kFormStayOnTop, 7, "XPGroupBox2"},
    {"CheckBox3", kNoStartTwoCopy, 8, "XPGroupBox2"},
    {"CheckBox5", kStartWindow, 9, "XPGroupBox2"},
    {"CheckBox12", kMakeProjectBackup, 35, "XPGroupBox1"},
    {"CheckBox8", kShowStat, 12, "XPGroupBox1"},
    {"CheckBox11", kOpenFolderWithZip, 34, "XPGroupBox1"},
    {"CheckBox6", kAutoUpdate, 14, "XPGroupBox1"},
    {"CheckBox4", kSaveInternetSettings, 15, "XPGroupBox1"},
};

// Other captioned controls: name and entry of section 14.
struct Caption {
  const char* name;
  int entry;
};
// applyLanguage() sets each caption according to the control's kind. A name matching no child, or
// a child of another kind, is skipped.
constexpr Caption kCaptions[] = {
    {"XPGroupBox2", 4}, {"XPGroupBox1", 11}, {"XPGroupBox3", 21}, {"XPGroupBox4", 36},
    {"Opt_menu0", 16},  {"Opt_menu1", 17},   {"Opt_menu6", 18},   {"Opt_menu10", 19},
    {"Opt_menu7", 20},  {"XPRadioButton1", 22}, {"XPRadioButton2", 25}, {"Label2", 26},
    {"Label4", 27},     {"Label5", 28},      {"Label6", 29},      {"Label7", 30},
    {"Button6", 31},    {"Button7", 32},
};
// Object names of the integration labels. Row i's buttons are named Button(i+1) and
// ButtonRemove(i+1), and the integrate hook receives item i+1.
constexpr const char* kIntegrationLabels[kIntegrationButtons] = {"Opt_menu0", "Opt_menu1", "Opt_menu6",
                                                                 "Opt_menu10", "Opt_menu7"};

// The language box's items, fixed in every language, and the names they stand for.
constexpr std::string_view kLanguageItems[] = {"English", "German", "Russian"};
// Parallel to kLanguageItems: combo index i stands for kLanguageNames[i]. Both onLanguageChosen()
// and loadControls() rely on this order.
constexpr std::string_view kLanguageNames[] = {kLanguageEnglish, kLanguageGerman, kLanguageRussian};

// Parses a limit as a whole number of 0 or more. Surrounding spaces are trimmed, and all the
// remaining text must be digits that fit in int64. For example, " 250 " gives 250, while "",
// "12kb", "+5", "-5" and a number too large for int64 each give nullopt.
std::optional<std::int64_t> limitValue(const QString& text) {
  std::string digits = text.trimmed().toStdString();
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < 0) return std::nullopt;
  return value;
}

}  // namespace

ProgramSettingsDialog::ProgramSettingsDialog(ProgramContext& context, Hooks hooks, QWidget* parent)
    : QDialog(parent), m_context(context), m_hooks(std::move(hooks)) {
  setObjectName("TForm8");
  auto* layout = new QVBoxLayout(this);
  m_pages = new QTabWidget(this);
  m_pages->setObjectName("PageControl1");
  // The tabs start with empty text; applyLanguage() at the end of the constructor gives them
  // entries 1 to 3 of section 14.
  m_pages->addTab(buildGeneralPage(), QString());
  m_pages->addTab(buildIntegrationPage(), QString());
  m_pages->addTab(buildLimitsPage(), QString());
  layout->addWidget(m_pages);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* ok = new QPushButton(this);
  // Button6 and Button7 get their captions through kCaptions, not here.
  ok->setObjectName("Button6");
  ok->setDefault(true);
  auto* cancel = new QPushButton(this);
  cancel->setObjectName("Button7");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  // OK closes only when writeSettings() succeeds. On failure the dialog stays open with the
  // warning shown.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (writeSettings()) accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Must run last: it looks up controls by name and dereferences them, so every page and button
  // must already exist.
  applyLanguage();
}

QWidget* ProgramSettingsDialog::buildGeneralPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet1");
  auto* layout = new QGridLayout(page);
  // Each group box gets a QVBoxLayout when it is created; the check box loop below reaches that
  // layout through layout().
  auto group = [&](const char* name, int row, int column) {
    auto* box = new QGroupBox(page);
    box->setObjectName(name);
    new QVBoxLayout(box);
    layout->addWidget(box, row, column);
    return box;
  };
  QGroupBox* windows = group("XPGroupBox2", 0, 0);
  QGroupBox* notices = group("XPGroupBox1", 0, 1);
  for (const FlagBox& flag : kFlagBoxes) {
    // Any group name other than XPGroupBox2 places the box in the notices group.
    QGroupBox* owner = std::string_view(flag.group) == "XPGroupBox2" ? windows : notices;
    auto* box = new QCheckBox(owner);
    box->setObjectName(flag.name);
    owner->layout()->addWidget(box);
  }
  // The casts hold because group() gave each box a QVBoxLayout. The stretch keeps the check boxes
  // packed at the top.
  static_cast<QVBoxLayout*>(windows->layout())->addStretch(1);
  static_cast<QVBoxLayout*>(notices->layout())->addStretch(1);

  QGroupBox* language = group("XPGroupBox4", 1, 0);
  m_language = new QComboBox(language);
  m_language->setObjectName("LMDComboBox1");
  // The items are English in every language and are added in kLanguageItems order.
  for (std::string_view item : kLanguageItems) m_language->addItem(QString::fromLatin1(item.data(), item.size()));
  language->layout()->addWidget(m_language);
  // Connected after the items are added, because adding the first item to an empty box changes its
  // current index and would otherwise call onLanguageChosen().
  connect(m_language, &QComboBox::currentIndexChanged, this, &ProgramSettingsDialog::onLanguageChosen);
  layout->setRowStretch(2, 1);
  return page;
}

QWidget* ProgramSettingsDialog::buildIntegrationPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet2");
  auto* layout = new QVBoxLayout(page);
  auto* grid = new QGridLayout;
  // One grid row per integration item holds a label, an install button and a remove button; their
  // captions come from applyLanguage().
  for (int i = 0; i < kIntegrationButtons; ++i) {
    auto* label = new QLabel(page);
    label->setObjectName(kIntegrationLabels[i]);
    label->setWordWrap(true);
    auto* install = new QPushButton(page);
    install->setObjectName(QString("Button%1").arg(i + 1));
    auto* remove = new QPushButton(page);
    remove->setObjectName(QString("ButtonRemove%1").arg(i + 1));
    grid->addWidget(label, i, 0);
    grid->addWidget(install, i, 1);
    grid->addWidget(remove, i, 2);
    grid->setColumnStretch(0, 1);
    // Capturing i by value gives each button its own item number. Without an integrate hook the
    // buttons do nothing.
    connect(install, &QPushButton::clicked, this, [this, i] {
      if (m_hooks.integrate) m_hooks.integrate(i + 1, true);
    });
    connect(remove, &QPushButton::clicked, this, [this, i] {
      if (m_hooks.integrate) m_hooks.integrate(i + 1, false);
    });
  }
  layout->addLayout(grid);

  auto* pagesOpen = new QGroupBox(page);
  pagesOpen->setObjectName("XPGroupBox3");
  auto* openLayout = new QVBoxLayout(pagesOpen);
  // Both radio buttons have pagesOpen as their parent, so they are exclusive. writeSettings()
  // stores only the internal button's state; loadControls() sets the other to the opposite.
  m_internalBrowser = new QRadioButton(pagesOpen);
  m_internalBrowser->setObjectName("XPRadioButton1");
  m_defaultBrowser = new QRadioButton(pagesOpen);
  m_defaultBrowser->setObjectName("XPRadioButton2");
  openLayout->addWidget(m_internalBrowser);
  openLayout->addWidget(m_defaultBrowser);
  layout->addWidget(pagesOpen);
  layout->addStretch(1);
  return page;
}

QWidget* ProgramSettingsDialog::buildLimitsPage() {
  auto* page = new QWidget;
  page->setObjectName("TabSheet3");
  auto* layout = new QVBoxLayout(page);
  auto label = [&](const char* name) {
    auto* l = new QLabel(page);
    l->setObjectName(name);
    return l;
  };
  layout->addWidget(label("Label2"));
  // Each field stands 10 pixels after its label, its unit 10 pixels after the field, so a
  // longer translation pushes them along instead of running under them.
  auto row = [&](const char* before, const char* field, const char* design, const char* after) {
    auto* line = new QHBoxLayout;
    line->setSpacing(10);
    line->addWidget(label(before));
    auto* edit = new QLineEdit(design, page);
    edit->setObjectName(field);
    edit->setMaximumWidth(80);
    line->addWidget(edit);
    line->addWidget(label(after));
    line->addStretch(1);
    layout->addLayout(line);
    return edit;
  };
  // The disk-space and file-count fields are the only limits; writeSettings() checks both before
  // anything is written.
  m_diskSpace = row("Label4", "Edit1", "100", "Label5");
  m_filesMore = row("Label6", "Edit2", "1000", "Label7");
  layout->addStretch(1);
  return page;
}

// Looks up an entry of section 14 and converts it for display according to the program's language
// name.
QString ProgramSettingsDialog::text(int entry) const {
  return displayText(m_context.language.entry(kLanguageSectionProgramSettings, entry), m_context.languageName);
}

QString ProgramSettingsDialog::text(TextId id) const {
  return displayText(m_context.language.entry(id), m_context.languageName);
}

void ProgramSettingsDialog::applyLanguage() {
  setWindowTitle(text(texts::kProgramSettingsInProgramSettings));
  // Tabs 0, 1 and 2 take entries 1, 2 and 3.
  for (int page = 0; page < 3; ++page) m_pages->setTabText(page, text(1 + page));
  // Every name in kFlagBoxes must exist as a QCheckBox child, because the findChild result is used
  // without a check.
  for (const FlagBox& flag : kFlagBoxes) findChild<QCheckBox*>(flag.name)->setText(text(flag.entry));
  for (const Caption& c : kCaptions) {
    QObject* object = findChild<QObject*>(c.name);
    // The casts are tried in turn; push buttons and radio buttons both fall to QAbstractButton.
    if (auto* box = qobject_cast<QGroupBox*>(object))
      box->setTitle(text(c.entry));
    else if (auto* label = qobject_cast<QLabel*>(object))
      label->setText(text(c.entry));
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
      button->setText(text(c.entry));
  }
  // Every install button gets the same caption, and so does every remove button.
  for (int i = 1; i <= kIntegrationButtons; ++i) {
    findChild<QPushButton*>(QString("Button%1").arg(i))->setText(text(texts::kSetUp));
    findChild<QPushButton*>(QString("ButtonRemove%1").arg(i))->setText(text(texts::kRemove));
  }
}

void ProgramSettingsDialog::loadControls() {
  const ProgramSettings& settings = m_context.settings;
  // The flags, the browser choice and both limits come from the settings. The two radio buttons
  // are given opposite states, so exactly one is checked.
  for (const FlagBox& flag : kFlagBoxes) findChild<QCheckBox*>(flag.name)->setChecked(settings.readFlag(flag.section));
  bool internal = settings.readFlag(kViewIntBrowser);
  m_internalBrowser->setChecked(internal);
  m_defaultBrowser->setChecked(!internal);
  // Both limits are stored under the kDelimites section, with kDiskSpace and kFilesMore as keys.
  m_diskSpace->setText(QString::number(settings.readNumber(kDelimites, kDiskSpace)));
  m_filesMore->setText(QString::number(settings.readNumber(kDelimites, kFilesMore)));
  // Selects the combo index whose name equals the current language; a name matching none leaves
  // index 0, English.
  int index = 0;
  for (int i = 0; i < 3; ++i)
    if (m_context.languageName == kLanguageNames[i]) index = i;
  // m_loading makes onLanguageChosen() ignore this change, so setting the box to the current
  // language switches nothing.
  m_loading = true;
  m_language->setCurrentIndex(index);
  m_loading = false;
}

bool ProgramSettingsDialog::writeSettings() {
  auto diskSpace = limitValue(m_diskSpace->text());
  auto filesMore = limitValue(m_filesMore->text());
  if (!diskSpace || !filesMore) {
    // When both fields are bad, diskSpace is empty, so the disk-space field gets the focus first.
    QLineEdit* wrong = diskSpace ? m_filesMore : m_diskSpace;
    // Index 2 is the limits tab, so the bad field is visible when it takes focus.
    m_pages->setCurrentIndex(2);
    wrong->setFocus();
    wrong->selectAll();
    warn(text(texts::kTheLimitsMustBeWholeNumbers));
    return false;
  }
  std::vector<std::string> values;  // keeps the texts alive for the batch
  // batch refers to the strings in values, as the comment above says. The reservation of one slot
  // per flag plus three must cover every push_back below, because growing values would move those
  // strings.
  values.reserve(std::size(kFlagBoxes) + 3);
  std::vector<SettingValue> batch;
  for (const FlagBox& flag : kFlagBoxes) {
    values.push_back(findChild<QCheckBox*>(flag.name)->isChecked() ? "1" : "0");
    batch.push_back({flag.section, kParam, values.back()});
  }
  values.push_back(m_internalBrowser->isChecked() ? "1" : "0");
  batch.push_back({kViewIntBrowser, kParam, values.back()});
  values.push_back(std::to_string(*diskSpace));
  batch.push_back({kDelimites, kDiskSpace, values.back()});
  values.push_back(std::to_string(*filesMore));
  batch.push_back({kDelimites, kFilesMore, values.back()});
  // All values go out in one writeTexts call. A failure warns and returns before any hook runs.
  if (Status written = m_context.settings.writeTexts(batch); !written) {
    warn(QString::fromStdString(written.error().describe()));
    return false;
  }
  // The internet-settings hook runs only after the ini write succeeded. If it fails, the dialog
  // stays open although the ini values are already written.
  if (m_hooks.saveInternetSettings) {
    if (Status saved = m_hooks.saveInternetSettings(findChild<QCheckBox*>("CheckBox4")->isChecked()); !saved) {
      warn(QString::fromStdString(saved.error().describe()));
      return false;
    }
  }
  // Stay-on-top is applied last and cannot make OK fail.
  if (m_hooks.applyStayOnTop) m_hooks.applyStayOnTop(findChild<QCheckBox*>("CheckBox2")->isChecked());
  return true;
}

// Routes the message to the warn hook when one is set; otherwise it shows a warning box titled
// with this dialog's title.
void ProgramSettingsDialog::warn(const QString& message) {
  if (m_hooks.warn)
    m_hooks.warn(message);
  else
    QMessageBox::warning(this, windowTitle(), message);
}

// Captions first so a language switched elsewhere shows, then reloads from the file, dropping
// edits left from an earlier showing, and opens on the first tab.
int ProgramSettingsDialog::openFromCommand() {
  applyLanguage();
  loadControls();
  m_pages->setCurrentIndex(0);
  return exec();
}

// Keeps whatever the controls held when the dialog last closed, including edits that were
// cancelled.
int ProgramSettingsDialog::openAsItStands() { return exec(); }

// Ignores changes made during loadControls(), an index outside the three languages (such as -1 for
// an emptied box), and a missing hook.
void ProgramSettingsDialog::onLanguageChosen(int index) {
  if (m_loading || index < 0 || index >= 3 || !m_hooks.switchLanguage) return;
  m_hooks.switchLanguage(std::string(kLanguageNames[index]));
}

void ProgramSettingsDialog::changeEvent(QEvent* event) {
  // Qt sends LanguageChange when a translator is installed; the dialog then re-captions itself,
  // and the base handler still runs.
  if (event->type() == QEvent::LanguageChange) applyLanguage();
  QDialog::changeEvent(event);
}

}  // namespace korvex::dialogs
