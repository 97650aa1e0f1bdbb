// The interface language at run time: the language table, the choice in korvex.ini, Qt's
// own texts (standard buttons, file dialogs) and the captions of every open window.
#pragma once

#include <QString>

#include <memory>
#include <string>

#include "shell/ui/program_context.h"

class QTranslator;

namespace korvex::shell {

class MainWindow;

// Qt's translations of its own texts (qtbase_ru, qtbase_de) for the interface language;
// English needs none. Installed in the application, replacing the previous language's.
class QtTranslations {
 public:
  QtTranslations();
  ~QtTranslations();
  // True when Qt's texts now follow `languageName` (always for English).
  bool install(const std::string& languageName);
  // The locale code of a language name: "ru", "de" or "en".
  static QString localeCode(const std::string& languageName);

 private:
  std::unique_ptr<QTranslator> m_translator;
};

// Switches the interface to `languageName` ("russian", "english" or "german"):
// remembers which text of section 1 panel 1 shows, empties the table, writes the choice
// into korvex.ini, loads the language file, shows the same text of the new language in
// panel 1, installs Qt's translations, and makes every open window re-apply its captions
// (each top-level widget receives QEvent::LanguageChange at once). A file that cannot
// be read leaves the table partly empty and returns the error. Interface thread.
Status switchLanguage(ProgramContext& context, MainWindow& window, QtTranslations& qtTexts,
                      const std::string& languageName);

}  // namespace korvex::shell
