// A main window over a fresh program folder with the English interface, its messages
// recorded instead of shown; shared by the window tests.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "settings/program_settings.h"
#include "shell/ui/main_window.h"
#include "shell/ui/program_context.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

namespace korvex::test {

inline settings::ProgramPaths programPathsIn(const std::string& folder) {
  settings::ProgramPaths paths;
  paths.executableDir = testBinDir();
  paths.executablePath = std::string(testBinDir()) + "/korvex";
  paths.dataDir = testDataDir();
  paths.iniPath = folder + "/korvex.ini";
  paths.downloadDir = folder + "/Download";
  paths.exportDir = folder + "/Export";
  return paths;
}

struct WindowFixture {
  explicit WindowFixture(shell::CrawlRunnerFactory factory = {})
      : context(programPathsIn(home.path()), home.file("key")) {
    (void)context.settings.writeFirstStartValues(context.paths, false);
    context.languageName = "english";
    (void)context.language.loadLanguageFile(settings::languageFilePath(context.paths, context.languageName));
    window = std::make_unique<shell::MainWindow>(context, std::move(factory));
    window->userInterface().setMessageResponder([this](MessageKind, const QString& text, MessageButtons buttons) {
      messages << text;
      return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok : questionAnswer;
    });
  }

  TempFolder home;
  shell::ProgramContext context;
  std::unique_ptr<shell::MainWindow> window;
  QStringList messages;
  MessageAnswer questionAnswer = MessageAnswer::No;  // the answer to Yes/No questions
};

// The language entry `section`:`index` of the fixture's (English) table.
inline QString entry(const WindowFixture& f, int section, int index) {
  return QString::fromStdString(f.context.language.entry(section, index));
}

}  // namespace korvex::test
