/*
 * Changes the interface language while the program runs. switchLanguage first finds which
 * section-1 entry status panel 1 shows. It then reloads the language table, writes the choice into
 * the ini file and shows the same entry in the new language. Finally it swaps Qt's own
 * translations through QtTranslations and sends a language-change event to each top-level widget.
 */
#include "shell/ui/language_switch.h"

#include <QApplication>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>
#include <QWidget>

#include "shell/ui/display_text.h"
#include "shell/ui/main_window.h"

namespace korvex::shell {

using namespace korvex::settings;
namespace {

constexpr int kMainSection = 1;
// Panel 1's text is looked for among entries 0..199; 200 stands for "none of them".
constexpr int kPanelTextEntries = 200;

}  // namespace

QtTranslations::QtTranslations() = default;
QtTranslations::~QtTranslations() {
  // The translator is uninstalled before the unique_ptr destroys it, so the application keeps no
  // pointer to a deleted translator.
  if (m_translator) QCoreApplication::removeTranslator(m_translator.get());
}

QString QtTranslations::localeCode(const std::string& languageName) {
  if (languageName == kLanguageRussian) return "ru";
  if (languageName == kLanguageGerman) return "de";
  return "en";
}

bool QtTranslations::install(const std::string& languageName) {
  if (m_translator) {
    QCoreApplication::removeTranslator(m_translator.get());
    m_translator.reset();
  }
  QString code = localeCode(languageName);
  // English uses Qt's built-in texts, so here only the previous translator is removed.
  if (code == "en") return true;
  auto translator = std::make_unique<QTranslator>();
  // If the qtbase file cannot be loaded, the result is false and no translator is installed, so
  // Qt's texts stay in English.
  if (!translator->load("qtbase_" + code, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return false;
  QCoreApplication::installTranslator(translator.get());
  m_translator = std::move(translator);
  return true;
}

Status switchLanguage(ProgramContext& context, MainWindow& window, QtTranslations& qtTexts,
                      const std::string& languageName) {
  // The panel's text is compared with the old language's entries, because the table still holds
  // them. If no entry matches, index stays 200 and entry 200 of the new table is shown.
  QString panel = window.statusPanelText(1);
  int index = kPanelTextEntries;
  for (int i = 0; i < kPanelTextEntries; ++i) {
    if (displayText(context.language.entry(kMainSection, i), context.languageName) == panel) {
      index = i;
      break;
    }
  }
  context.language.clearLanguageTable();
  Status written = context.settings.writeText(kLanguage, kParam, languageName);
  Status loaded = context.language.loadLanguageFile(languageFilePath(context.paths, languageName));
  context.languageName = languageName;
  window.setStatusPanelText(1, displayText(context.language.entry(kMainSection, index), languageName));
  qtTexts.install(languageName);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(top, &change);
  }
  // Both the write and the load are attempted either way; a failed load is returned ahead of a
  // failed write.
  if (!loaded) return loaded;
  return written;
}

}  // namespace korvex::shell
