/*
 * Builds the start window from a table of five choices, each a picture button over a caption.
 * Hovering a picture puts its hint in the hint line. Clicking one either closes the dialog with
 * the choice's code or runs an action while the window stays open. Captions come from section 10
 * of the language file through text(), and applyLanguage refills them at construction, on each
 * choose() and on a language change.
 */
#include "shell/ui/start_window.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "common/language_texts.h"
#include "shell/ui/display_text.h"

namespace korvex::shell {

using namespace korvex::settings;
namespace {

constexpr int kStartSection = 10;

// A picture, the label under it, the language entries of its caption and hint, the
// icon-theme name of its picture and what choosing it does.
struct Choice {
  const char* image;
  const char* label;
  int captionEntry;
  int hintEntry;
  const char* themeIcon;
  QStyle::StandardPixmap fallback;
  int code;  // closes the window with this code; 0 opens the settings, -1 the history
};
constexpr int kOpenSettings = 0;
constexpr int kOpenHistory = -1;
// applyLanguage and eventFilter look widgets up again by these object names, so the names must
// stay unique; the order of entries is the order of the grid's columns.
constexpr Choice kChoices[] = {
    {"Image1", "Label1", 1, 8, "tools-wizard", QStyle::SP_FileDialogNewFolder, kStartWizard},
    {"Image2", "Label2", 2, 9, "document-open", QStyle::SP_DialogOpenButton, kStartOpen},
    {"Image4", "Label3", 3, 10, "document-open-recent", QStyle::SP_FileDialogContentsView, kStartRecent},
    {"Image6", "Label6", 5, 12, "preferences-system", QStyle::SP_FileDialogDetailedView, kOpenSettings},
    {"Image5", "Label9", 13, 14, "text-x-generic", QStyle::SP_FileDialogInfoView, kOpenHistory},
};
constexpr int kIdleHintEntry = 7;

}  // namespace

StartWindow::StartWindow(ProgramContext& context, std::function<void()> openSettings, QWidget* parent)
    : QDialog(parent), m_context(context), m_openSettings(std::move(openSettings)) {
  setObjectName("TForm12");
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int column = 0;
  for (const Choice& choice : kChoices) {
    auto* button = new QToolButton(this);
    button->setObjectName(choice.image);
    button->setIcon(QIcon::fromTheme(choice.themeIcon, style()->standardIcon(choice.fallback)));
    button->setIconSize(QSize(48, 48));
    button->setAutoRaise(true);
    button->installEventFilter(this);
    auto* label = new QLabel(this);
    label->setObjectName(choice.label);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    grid->addWidget(button, 0, column, Qt::AlignCenter);
    grid->addWidget(label, 1, column);
    ++column;
    int code = choice.code;
    connect(button, &QToolButton::clicked, this, [this, code] {
      // The history and settings codes keep the window open: history writes into the hint line
      // only when it fails, and settings runs the callback if one was given. Any other code ends
      // exec() with that value, so the open-project picture makes choose() return 2.
      if (code == kOpenHistory)
        showHistory();
      else if (code != kOpenSettings)
        done(code);
      else if (m_openSettings)
        m_openSettings();
    });
  }
  layout->addLayout(grid);
  m_hint = new QLabel(this);
  m_hint->setObjectName("Label7");
  m_hint->setWordWrap(true);
  m_hint->setMinimumHeight(40);
  layout->addWidget(m_hint);
  auto* never = new QCheckBox(this);
  never->setObjectName("CheckBox1");
  layout->addWidget(never);
  applyLanguage();
}

QString StartWindow::text(int entry) const {
  return displayText(m_context.language.entry(kStartSection, entry), m_context.languageName);
}

QString StartWindow::text(TextId id) const { return displayText(m_context.language.entry(id), m_context.languageName); }

void StartWindow::applyLanguage() {
  setWindowTitle(text(texts::kWelcomeToKorvex));
  // The unchecked findChild relies on the constructor having made one label for each entry of
  // kChoices.
  for (const Choice& choice : kChoices) findChild<QLabel*>(choice.label)->setText(text(choice.captionEntry));
  findChild<QCheckBox*>("CheckBox1")->setText(text(texts::kDoNotShowThisWindowAgain));
  m_hint->setText(text(texts::kChooseHowYouWantToBegin));
}

QString StartWindow::historyPath() const {
  QString name = m_context.languageName == "russian" ? "history_ru.txt" : "history_eng.txt";
  return QString::fromStdString(m_context.paths.dataDir) + "/" + name;
}

void StartWindow::showHistory() {
  QString path = historyPath();
  // The hint reports the path when the file is missing, when no opener was set or when the opener
  // returns false; the short-circuit means the opener is only called for an existing file.
  if (!QFileInfo::exists(path) || !m_openFile || !m_openFile(QUrl::fromLocalFile(path)))
    m_hint->setText(text(texts::kTheListOfChangesCannotBe) + path);
}

int StartWindow::choose() {
  applyLanguage();
  int code = exec();
  if (code == QDialog::Rejected) code = kStartNothing;  // Esc or the close button
  // Only a ticked box writes; an unticked box leaves the stored flag as it was, and a failed write
  // is ignored.
  if (findChild<QCheckBox*>("CheckBox1")->isChecked()) (void)m_context.settings.writeFlag(kStartWindow, kParam, false);
  return code;
}

bool StartWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter || event->type() == QEvent::Leave) {
    // Leave always restores the idle hint, entry 7. Enter finds the watched button by object name,
    // so entering Image2 shows entry 9.
    int entry = kIdleHintEntry;
    if (event->type() == QEvent::Enter)
      for (const Choice& choice : kChoices)
        if (watched->objectName() == choice.image) entry = choice.hintEntry;
    m_hint->setText(text(entry));
  }
  // The base filter decides whether the event goes on, so the button still receives its own hover
  // events.
  return QDialog::eventFilter(watched, event);
}

void StartWindow::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) applyLanguage();
  QDialog::changeEvent(event);
}

}  // namespace korvex::shell
