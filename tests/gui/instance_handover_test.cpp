// A second copy of the program hands its command line to the running copy: through the
// local socket beside the lock, and end to end with two real copies of korvex.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <future>

#include "project/project_writer.h"
#include "settings/program_settings.h"
#include "settings/recent_projects.h"
#include "shell/ui/instance_handover.h"
#include "shell/ui/single_instance.h"
#include "support/temp_folder.h"
#include "support/test_paths.h"

using namespace korvex;

// Covers the handover from both ends, how relative arguments are made absolute, and where the lock
// and socket are placed.
class InstanceHandoverTest : public QObject {
  Q_OBJECT
 private slots:
  void theRunningCopyReceivesTheArguments() {
    test::TempFolder folder;
    QString socket = QString::fromStdString(folder.file("korvex-test.socket"));
    shell::HandoverServer server;
    QVERIFY2(server.listen(socket), qPrintable(server.errorString()));
    QSignalSpy received(&server, &shell::HandoverServer::argumentsReceived);
    // Non-ASCII text, "?" and "&" check that the arguments arrive unchanged.
    QStringList sent{"/browser", QString::fromUtf8("http://example.com/страница?a=1&b=2")};
    // The sender waits for the answer, so it runs beside this thread's event loop.
    auto answered = std::async(std::launch::async, [&] { return shell::handArgumentsOver(socket, sent, 30000); });
    // Polling here keeps the event loop turning, so the server can accept the connection and
    // answer while the other thread waits.
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 30000);
    // The first signal's first argument holds the whole list.
    QCOMPARE(received.at(0).at(0).toStringList(), sent);
    // get() waits for the sender's thread; true means the running copy answered.
    QVERIFY(answered.get());
  }

  void withoutARunningCopyNothingIsHandedOver() {
    test::TempFolder folder;
    // With no server on the socket the call returns false within its 2000 ms bound.
    QVERIFY(!shell::handArgumentsOver(QString::fromStdString(folder.file("none.socket")), {"a.kxp"}, 2000));
  }

  void relativeProjectPathsAreMadeAbsolute() {
    // Only the bare relative name is joined to /home/u; absolute paths, URLs and options like
    // /browser are kept as they are.
    QCOMPARE(shell::absoluteArguments({"a.kxp", "/x/b.kxp", "http://h/c.kxp", "/browser"}, "/home/u"),
             (QStringList{"/home/u/a.kxp", "/x/b.kxp", "http://h/c.kxp", "/browser"}));
  }

  void theLockIsPerSettingsFolder() {
    // The same settings path always gives the same lock, and a different folder gives a different
    // one.
    QCOMPARE(shell::instanceLockPath("/a/korvex.ini"), shell::instanceLockPath("/a/korvex.ini"));
    QVERIFY(shell::instanceLockPath("/a/korvex.ini") != shell::instanceLockPath("/b/korvex.ini"));
    QVERIFY(shell::instanceLockPath("/a/korvex.ini").endsWith(".lock"));
    // The socket sits beside the lock, with .socket in place of .lock.
    QCOMPARE(shell::handoverSocketPath("/run/user/1/korvex-ab.lock"), QString("/run/user/1/korvex-ab.socket"));
  }

  // Two real copies over one KORVEX_HOME: the second, started with a project, ends at
  // once and the first opens the project (it goes to the front of the recent list).
  void aSecondCopyHandsItsProjectToTheFirst() {
    test::TempFolder home;
    // These values are written before either copy starts, so both read them from the same
    // korvex.ini.
    settings::ProgramSettings settings(home.file("korvex.ini"));
    settings::ProgramPaths paths;
    paths.executablePath = std::string(testBinDir()) + "/korvex";
    paths.downloadDir = home.file("Download");
    QVERIFY(settings.writeFirstStartValues(paths, false).ok());
    QVERIFY(settings.writeFlag(settings::kStartWindow, settings::kParam, false).ok());
    QVERIFY(settings.writeFlag(settings::kNoStartTwoCopy, settings::kParam, true).ok());
    QVERIFY(settings.writeFlag(settings::kShowBuffer, settings::kParam, false).ok());

    // The project exists on disk before the second copy is asked to open it.
    std::filesystem::create_directories(home.file("site"));
    project::SiteProjectRequest request;
    request.path = home.file("site/site.kxp");
    request.typedAddress = "http://127.0.0.1:9/";
    request.info = {"01.01.2026", "tester", ""};
    settings::PasswordProtector protector(home.file("key"));
    project::ProjectSettings created;
    QVERIFY(project::createSiteProject(request, protector, created).ok());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Pointing both copies at one KORVEX_HOME gives them the same settings file, and so the same
    // lock and socket; offscreen needs no display.
    environment.insert("KORVEX_HOME", QString::fromStdString(home.path()));
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home.file("config")));
    QString program = QString(testBinDir()) + "/korvex";

    QProcess first;
    first.setProcessEnvironment(environment);
    first.start(program, {});
    QVERIFY(first.waitForStarted(30000));
    QString socket = shell::handoverSocketPath(shell::instanceLockPath(QString::fromStdString(home.file("korvex.ini"))));
    // The socket appearing shows the first copy is listening; it is derived from the settings path
    // the same way the program derives it.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(socket), 60000);

    QProcess second;
    second.setProcessEnvironment(environment);
    // site.kxp is relative to this working folder and has to be made absolute before it is handed
    // over.
    second.setWorkingDirectory(QString::fromStdString(home.file("site")));
    second.start(program, {"site.kxp"});
    QVERIFY(second.waitForFinished(60000));
    // Exit code 0 shows the second copy ended after handing over, instead of running as a second
    // window.
    QCOMPARE(second.exitCode(), 0);

    settings::RecentProjects recent(settings);
    // Polled because the first copy opens the project on its own event loop; slot 0 must become
    // the absolute path.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(recent.readSlots()[0]), QString::fromStdString(request.path), 60000);
    QCOMPARE(first.state(), QProcess::Running);
    // The first copy is still running and is stopped here.
    first.kill();
    QVERIFY(first.waitForFinished(30000));
  }
};

QTEST_MAIN(InstanceHandoverTest)
#include "instance_handover_test.moc"
