// korvex: the desktop program. Start steps, then the main window and its event loop.
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QSplashScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include "settings/program_paths.h"
#include "shell/ui/engine_crawl_runner.h"
#include "shell/ui/instance_handover.h"
#include "shell/ui/main_window.h"
#include "shell/ui/program_icons.h"
#include "shell/ui/program_shell.h"
#include "shell/ui/program_start.h"
#include "shell/ui/splash_window.h"

// The lock check comes before anything is shown, so a second copy only hands its arguments over
// and exits with 0.
int main(int argc, char** argv) {
  using namespace korvex::shell;
  QApplication app(argc, argv);
  app.setApplicationName("korvex");
  app.setDesktopFileName("korvex");

  ProgramContext context(korvex::settings::resolveProgramPaths(korvex::settings::currentExecutablePath("korvex")),
                         korvex::settings::PasswordProtector::defaultKeyFilePath());
  QString lockPath = instanceLockPath(QString::fromStdString(context.paths.iniPath));
  // Drops the program's own name; both the request reading and the hand-over expect only the
  // arguments after it.
  QStringList arguments = app.arguments().mid(1);
  std::unique_ptr<SingleInstance> instance;
  StartOutcome start = prepareProgramStart(context, instance, lockPath);
  if (!start.proceed) {
    if (start.otherCopyRuns) {
      // The running copy opens what this one was asked for and comes to the front.
      (void)handArgumentsOver(handoverSocketPath(lockPath), absoluteArguments(arguments, QDir::currentPath()));
      return 0;
    }
    if (!start.errorMessage.isEmpty()) QMessageBox::critical(nullptr, kProgramTitle, start.errorMessage);
    return start.exitCode;
  }

  useProgramIcons(QString::fromStdString(context.paths.dataDir));
  QIcon icon = applicationIcon(QString::fromStdString(context.paths.dataDir));
  app.setWindowIcon(icon);
  std::unique_ptr<QSplashScreen> splash = makeSplashWindow(icon);
  showSplashFor(*splash, 1000);

  MainWindow window(context, makeEngineRunnerFactory());
  ProgramShell::Options options;
  options.trayAvailable = QSystemTrayIcon::isSystemTrayAvailable();
  options.clipboard = QApplication::clipboard();
  options.desktopFolders = userDesktopFolders();
  options.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
  options.inform = [&window](const QString& title, const QString& text) {
    QMessageBox::information(&window, title, text);
  };
  ProgramShell shell(context, window, std::move(options));

  HandoverServer handover;
  // Only the copy that holds the lock listens on the socket and passes received arguments to the
  // shell.
  if (instance->holdsLock()) {
    (void)handover.listen(handoverSocketPath(lockPath));
    QObject::connect(&handover, &HandoverServer::argumentsReceived, &shell,
                     [&shell](const QStringList& received) { shell.handleArguments(received); });
  }

  window.placeWindow();
  window.show();
  splash->finish(&window);
  splash.reset();
  // The zero-delay timer fires once the event loop runs, so the window is already shown when the
  // arguments open a project or a dialog.
  QTimer::singleShot(0, &window, [&shell, arguments] {
    if (!arguments.isEmpty()) shell.handleArguments(arguments);
    shell.showStartWindowIfWanted(arguments);
  });
  return app.exec();
}
