// The desktop program's shell around the main window: program settings, the language
// switch, help, about, the start window, the tray, the clipboard watch, the hand-over
// from a second copy, the desktop integration, keys and tool-bar looks. It wires the
// main window's commands that belong to these by the controls' names.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "shell/ui/desktop_integration.h"
#include "shell/ui/language_switch.h"
#include "shell/ui/program_context.h"

class QClipboard;
class QMenuBar;
class QUrl;

namespace korvex::dialogs {
class ProgramSettingsDialog;
}

namespace korvex::shell {

class AboutWindow;
class ClipboardWatch;
class MainWindow;
class StartWindow;
class TrayIcon;

class ProgramShell : public QObject {
  Q_OBJECT
 public:
  struct Options {
    bool trayAvailable = false;       // QSystemTrayIcon::isSystemTrayAvailable()
    QClipboard* clipboard = nullptr;  // the application's clipboard; none in tests
    DesktopFolders desktopFolders;    // where the integration writes
    CommandRunner runner;             // runs the integration's helper programs
    // Opens a page or file in the desktop's program for it (QDesktopServices::openUrl).
    std::function<bool(const QUrl&)> openUrl;
    // Shows a message box; tests record it instead.
    std::function<void(const QString& title, const QString& text)> inform;
  };

  // Everything is built at once; `context` and `window` outlive the shell. Interface thread.
  ProgramShell(ProgramContext& context, MainWindow& window, Options options, QObject* parent = nullptr);
  ~ProgramShell() override;

  // --- commands ----------------------------------------------------------------------
  void openSettings();            // tool button, menu item N46, tray item N23
  void openSettingsAsItStands();  // F8
  void showHelp();                // F1, the help tool button, menu item N37
  // The guide in the interface language: data/help/guide_<ru|de|en>.html, English when
  // the language has none.
  QString helpGuidePath() const;
  void showAbout();               // N7, N50, the tray's first item
  void runLinkLocalisation();     // N44
  bool minimizeToTray();          // F12, and Minimise while "minimize in tray" is on
  void restoreFromTray();
  Status switchLanguage(const std::string& languageName);
  // The start window, unless it is switched off or the command line named a project or
  // "/browser"; runs the chosen command.
  void showStartWindowIfWanted(const QStringList& arguments);
  // A command line (after the program's name), this copy's or a second copy's: opens the
  // project, or the new site project dialog with the address; the window comes up.
  void handleArguments(const QStringList& arguments);
  // Installs (true) or removes one item of the integration page (1..5) and says how it went.
  void integrate(int item, bool install);

  TrayIcon& tray() { return *m_tray; }
  ClipboardWatch& clipboardWatch() { return *m_clipboard; }
  dialogs::ProgramSettingsDialog& settingsDialog() { return *m_settings; }
  AboutWindow& aboutWindow() { return *m_about; }
  StartWindow& startWindow() { return *m_start; }
  DesktopIntegration& desktopIntegration() { return *m_desktop; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wireCommands();
  void styleToolBar();
  void applyLanguage();
  void bringWindowUp();
  void comeUpInFront();  // after the tray or the clipboard watch brought the window up
  void openAddress(const QString& address);
  QString mainText(int entry) const;
  QString mainText(TextId id) const;

  ProgramContext& m_context;
  MainWindow& m_window;
  Options m_options;
  QtTranslations m_qtTexts;
  std::unique_ptr<TrayIcon> m_tray;
  std::unique_ptr<ClipboardWatch> m_clipboard;
  std::unique_ptr<DesktopIntegration> m_desktop;
  dialogs::ProgramSettingsDialog* m_settings = nullptr;  // owned by the window
  AboutWindow* m_about = nullptr;
  StartWindow* m_start = nullptr;
};

// Puts "&" before a letter of each caption of `menuBar`'s menus and items, a different
// one within each menu, so every item has a keyboard accelerator in every language.
void assignMenuAccelerators(QMenuBar* menuBar);

}  // namespace korvex::shell
