/*
 * Runs the program's start steps in a fixed order, and any of them can end the start: first-start
 * settings and the language name, the single-instance check, the language file and the parser
 * database, and last the download and export folders. Only when every step passes does the outcome
 * carry proceed. A second copy ends with otherCopyRuns set, exit code 0 and no message, while the
 * other failures set exit code 1 and a message.
 */
#include "shell/ui/program_start.h"

#include <filesystem>
#include <fstream>

#include "settings/recent_projects.h"

namespace korvex::shell {

QString missingFileMessage(const std::string& path) {
  return "File not found: " + QString::fromStdString(path) + ". Please reinstall the program.";
}

StartOutcome prepareProgramStart(ProgramContext& context, std::unique_ptr<SingleInstance>& instance,
                                 const QString& lockPath) {
  StartOutcome outcome;
  // On a first start the default settings are written, with the Russian choice read from the
  // process environment's locale; the write's result is not checked.
  if (!context.settings.exists())
    (void)context.settings.writeFirstStartValues(context.paths, settings::isRussianLocale(settings::processEnvironment));
  context.languageName = context.settings.readText(settings::kLanguage);
  // An empty stored name falls back to English, so the language file path below is never built
  // from an empty name.
  if (context.languageName.empty()) context.languageName = std::string(settings::kLanguageEnglish);

  // The caller's pointer receives the lock object before the check runs, and keeps it whatever the
  // check returns.
  instance = std::make_unique<SingleInstance>(lockPath);
  switch (instance->check(context.settings.readFlag(settings::kNoStartTwoCopy))) {
    case InstanceCheck::Run: break;
    case InstanceCheck::EndSilently: outcome.otherCopyRuns = true; return outcome;
    case InstanceCheck::LockFailed:
      outcome.exitCode = 1;
      outcome.errorMessage = QString::fromUtf8("Ошибка выделения памяти!!!");
      return outcome;
  }

  std::string languagePath = settings::languageFilePath(context.paths, context.languageName);
  // The table is emptied first so that no entries from an earlier load are left behind.
  context.language.clearLanguageTable();
  if (!context.language.loadLanguageFile(languagePath)) {
    outcome.exitCode = 1;
    outcome.errorMessage = missingFileMessage(languagePath);
    return outcome;
  }
  std::string parserDb = context.paths.dataDir + "/Data/parser.db";
  // Only an attempt to open the file is made: a file that is absent or cannot be opened ends the
  // start with the missing-file message.
  if (!std::ifstream(parserDb)) {
    outcome.exitCode = 1;
    outcome.errorMessage = missingFileMessage(parserDb);
    return outcome;
  }

  // Folder errors go into `ignored`, so a folder that cannot be created does not stop the start.
  std::error_code ignored;
  std::filesystem::create_directories(context.paths.downloadDir, ignored);
  std::filesystem::create_directories(context.paths.exportDir, ignored);
  outcome.proceed = true;
  return outcome;
}

}  // namespace korvex::shell
