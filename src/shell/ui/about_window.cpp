/*
 * Builds the about window's widgets once in the constructor, giving each an object name, and fills
 * their texts in applyLanguage, which finds them again by those names. applyLanguage runs at
 * construction, on every showAbout and on each language-change event, so the captions follow the
 * current language without rebuilding the widgets.
 */
#include "shell/ui/about_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/language_texts.h"
#include "shell/ui/display_text.h"

namespace korvex::shell {
namespace {

// Entries 6 through 24 of this section form the feature list in the memo.
constexpr int kAboutSection = 7;
constexpr const char* kVersion = "3.27";

}  // namespace

AboutWindow::AboutWindow(ProgramContext& context, QWidget* parent) : QDialog(parent), m_context(context) {
  setObjectName("TForm9");
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* picture = new QLabel(this);
  picture->setObjectName("Image1");
  picture->setPixmap(windowIcon().pixmap(64, 64));
  top->addWidget(picture);
  auto* titles = new QVBoxLayout;
  // Both title labels start empty; applyLanguage puts the program's caption in Label1 and the
  // version line in Label2.
  for (const char* name : {"Label1", "Label2"}) {
    auto* label = new QLabel(this);
    label->setObjectName(name);
    titles->addWidget(label);
  }
  top->addLayout(titles, 1);
  layout->addLayout(top);
  auto* memo = new QPlainTextEdit(this);
  memo->setObjectName("memo1");
  memo->setReadOnly(true);
  layout->addWidget(memo, 1);
  auto* rights = new QLabel(this);
  rights->setObjectName("Label5");
  layout->addWidget(rights);
  auto* ok = new QPushButton("OK", this);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  layout->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  resize(460, 420);
  applyLanguage();
}

void AboutWindow::applyLanguage() {
  // Each caption is the language table's entry passed through displayText with the current
  // language's name.
  auto entry = [this](TextId id) { return displayText(m_context.language.entry(id), m_context.languageName); };
  setWindowTitle(entry(texts::kAboutKorvex));
  findChild<QLabel*>("Label1")->setText(entry(texts::kKorvexAWebSiteDownloader));
  findChild<QLabel*>("Label5")->setText(entry(texts::kAllRightsReserved));
  // The single-space entries become the separating lines between the description, the heading and
  // the list once the lines are joined.
  QStringList lines{entry(texts::kKorvexCopiesWebSitesWholeOr), " ", entry(texts::kWhatItCanDo), " "};
  // Nineteen entries, indexes 6 to 24 inclusive, follow as one memo line each.
  for (int index = 6; index <= 24; ++index) lines << entry(TextId{kAboutSection, index});
  findChild<QPlainTextEdit*>("memo1")->setPlainText(lines.join('\n'));
  // The version number is appended straight after the caption, with no separator added here.
  findChild<QLabel*>("Label2")->setText(entry(texts::kVersion) + kVersion);
}

void AboutWindow::showAbout() {
  applyLanguage();
  show();
  raise();
  activateWindow();
}

void AboutWindow::changeEvent(QEvent* event) {
  // The window re-captions itself before QDialog handles the event.
  if (event->type() == QEvent::LanguageChange) applyLanguage();
  QDialog::changeEvent(event);
}

}  // namespace korvex::shell
