// A main window with the program's shell around it, over a fresh program folder: the
// messages it would show, the pages it would open and the helper programs it would run
// are recorded instead. Shared by the shell's window tests.
#pragma once

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <memory>

#include "gui/main_window_fixture.h"
#include "settings/language_table.h"
#include "shell/ui/display_text.h"
#include "shell/ui/program_shell.h"
#include "support/test_paths.h"

namespace korvex::test {

struct ShellFixture {
  explicit ShellFixture(bool trayAvailable = false) {
    shell::ProgramShell::Options options;
    options.trayAvailable = trayAvailable;
    options.desktopFolders = {QString::fromStdString(window.home.file("share/applications")),
                              QString::fromStdString(window.home.file("share/mime")),
                              QString::fromStdString(window.home.file("share/icons/hicolor")),
                              QString::fromStdString(window.home.file("Desktop"))};
    options.runner = [this](const QString& program, const QStringList& arguments, QString*) {
      commands << (QStringList{program} + arguments);
      return true;
    };
    options.openUrl = [this](const QUrl& url) {
      opened << url;
      return true;
    };
    options.inform = [this](const QString&, const QString& text) { informed << text; };
    shell = std::make_unique<shell::ProgramShell>(window.context, *window.window, std::move(options));
  }

  WindowFixture window;
  std::unique_ptr<shell::ProgramShell> shell;
  QList<QStringList> commands;  // helper programs run, each with its arguments
  QList<QUrl> opened;           // pages and files handed to the desktop
  QStringList informed;         // messages shown
};

// Entry section:index of a shipped language file as a window shows it.
inline QString languageEntry(const std::string& languageName, int section, int index) {
  settings::ProgramPaths paths;
  paths.dataDir = testDataDir();
  settings::LanguageTable table;
  (void)table.loadLanguageFile(settings::languageFilePath(paths, languageName));
  return shell::displayText(table.entry(section, index), languageName);
}

// A caption without its keyboard accelerator mark.
inline QString withoutAccelerator(QString caption) {
  caption.remove(QRegularExpression("&(?=[^&])"));
  return caption;
}

}  // namespace korvex::test
