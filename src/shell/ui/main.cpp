// korvex: the desktop program. Start steps, then the main window and its event loop.
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "settings/program_paths.h"
#include "shell/ui/engine_crawl_runner.h"
#include "shell/ui/main_window.h"
#include "shell/ui/program_start.h"

int main(int argc, char** argv) {
  using namespace korvex::shell;
  QApplication app(argc, argv);
  app.setApplicationName("korvex");

  ProgramContext context(korvex::settings::resolveProgramPaths(korvex::settings::currentExecutablePath("korvex")),
                         korvex::settings::PasswordProtector::defaultKeyFilePath());
  std::unique_ptr<SingleInstance> instance;
  StartOutcome start = prepareProgramStart(context, instance, instanceLockPath());
  if (!start.proceed) {
    if (!start.errorMessage.isEmpty()) QMessageBox::critical(nullptr, kProgramTitle, start.errorMessage);
    return start.exitCode;
  }

  MainWindow window(context, makeEngineRunnerFactory());
  window.placeWindow();
  window.show();
  QStringList arguments = app.arguments();
  QTimer::singleShot(0, &window, [&window, arguments] { window.handleCommandLine(arguments); });
  return app.exec();
}
