// Ties the program into the user's Linux desktop: the applications-menu entry with its
// icon, a desktop shortcut, the "korvex:" address handler that the browser bookmarklet
// calls, the bookmarklet page itself, and opening .kxp project files with Korvex. Every
// item can be installed and removed for this user; helper programs (xdg-mime,
// update-desktop-database, update-mime-database) run with argument vectors, no shell.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace korvex::shell {

// The user's folders the integration writes into.
struct DesktopFolders {
  QString applications;  // $XDG_DATA_HOME/applications
  QString mime;          // $XDG_DATA_HOME/mime
  QString icons;         // $XDG_DATA_HOME/icons/hicolor
  QString desktop;       // the desktop folder (xdg-user-dirs)
};

// The folders from the environment (XDG_DATA_HOME, default ~/.local/share).
DesktopFolders userDesktopFolders();

// Runs `program` with `arguments` and waits for it; false with `error` set when it
// cannot be started or ends with a failure.
using CommandRunner = std::function<bool(const QString& program, const QStringList& arguments, QString* error)>;
CommandRunner processRunner();

// The items of the integration page, in its order.
enum class DesktopItem { DesktopShortcut = 1, MenuEntry, AddressHandler, BookmarkletPage, ProjectFiles };

// An Exec= value for `path`, quoted and escaped as desktop entries require.
QString desktopExecQuote(const QString& path);

class DesktopIntegration {
 public:
  // `executablePath`: the program the entries start; `dataDir`: where desktop/, icons/
  // and menu.htm stand. `openPage` shows a local page in the desktop's browser.
  DesktopIntegration(QString executablePath, QString dataDir, DesktopFolders folders, CommandRunner runner,
                     std::function<bool(const QString& path)> openPage);

  // Installs or removes one item. Returns what went wrong, empty when all went well;
  // a helper program that is missing is named there and the files stay written.
  QStringList install(DesktopItem item);
  QStringList remove(DesktopItem item);

  // The files an item writes (for removal and tests).
  QString menuEntryPath() const;
  QString handlerEntryPath() const;
  QString shortcutPath() const;
  QString mimePackagePath() const;
  QString iconPath() const;

 private:
  QStringList writeEntry(const QString& templateName, const QString& target, bool executable);
  QStringList installIcons();
  void run(const QString& program, const QStringList& arguments, QStringList& problems);

  QString m_executable;
  QString m_dataDir;
  DesktopFolders m_folders;
  CommandRunner m_runner;
  std::function<bool(const QString&)> m_openPage;
};

}  // namespace korvex::shell
