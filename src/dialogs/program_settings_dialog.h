// The program settings dialog TForm8: window behaviour, notifications, interface
// language, desktop integration, how downloaded pages open, and the crawl limits. Every
// control reads and writes its key of korvex.ini; the language box switches at once.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "common/result.h"
#include "shell/ui/program_context.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;

namespace korvex::dialogs {

inline constexpr int kLanguageSectionProgramSettings = 14;
inline constexpr int kIntegrationButtons = 5;

class ProgramSettingsDialog : public QDialog {
  Q_OBJECT
 public:
  struct Hooks {
    // The language box's choice ("russian", "english", "german"), run at once.
    std::function<void(const std::string& languageName)> switchLanguage;
    // OK changed "form stay on top": the main window follows at once.
    std::function<void(bool stayOnTop)> applyStayOnTop;
    // An integration page button: `item` 1..5 (desktop shortcut, menu entry, browser
    // address handler, bookmarklet page, project files); `install` false removes it.
    std::function<void(int item, bool install)> integrate;
    // OK with "save internet settings" (CheckBox4) ticked or cleared: the connection
    // settings in force are written with it (ticked) or only remembered as not kept.
    std::function<Status(bool saveInternetSettings)> saveInternetSettings;
    // Shows a refusal of OK; a message box when not set.
    std::function<void(const QString& text)> warn;
  };

  // `context` outlives the dialog. Interface thread only.
  ProgramSettingsDialog(shell::ProgramContext& context, Hooks hooks, QWidget* parent = nullptr);

  // The settings command: captions, controls from the file, first page, shown modally.
  int openFromCommand();
  // F8: shown modally as it stands, neither reloaded nor re-captioned.
  int openAsItStands();

  // Captions from language section 14.
  void applyLanguage();
  // Every check box, radio button, the limits and the language box from the file.
  void loadControls();
  // OK: writes every setting from its control in order. The limits are checked first: a
  // field that is not a whole number of 0 or more writes nothing and says why.
  bool writeSettings();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  QWidget* buildGeneralPage();
  QWidget* buildIntegrationPage();
  QWidget* buildLimitsPage();
  QString text(int entry) const;
  QString text(TextId id) const;
  void placeLimitFields();
  void onLanguageChosen(int index);
  void warn(const QString& message);

  shell::ProgramContext& m_context;
  Hooks m_hooks;
  QTabWidget* m_pages = nullptr;
  QComboBox* m_language = nullptr;
  QRadioButton* m_internalBrowser = nullptr;
  QRadioButton* m_defaultBrowser = nullptr;
  QLineEdit* m_diskSpace = nullptr;
  QLineEdit* m_filesMore = nullptr;
  bool m_loading = false;
};

}  // namespace korvex::dialogs
