// A main window over a fresh program folder with the English interface, its messages
// recorded instead of shown; shared by the window tests.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "common/text.h"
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

// The lines of a project file with its own path and folder replaced, so that
// two files written for the same input at different paths compare equal line
// by line.
inline QStringList projectLines(const std::string& path) {
  auto content = readWholeFile(path);
  QStringList lines;
  if (!content) return lines;
  std::string folder = parentFolder(path);
  for (std::string line : splitLines(*content)) {
    for (const std::string& own : {path, folder})
      for (std::size_t at; (at = line.find(own)) != std::string::npos;) line.replace(at, own.size(), "<here>");
    lines << QString::fromStdString(line);
  }
  return lines;
}

}  // namespace korvex::test
