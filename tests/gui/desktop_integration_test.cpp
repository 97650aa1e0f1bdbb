// The Linux desktop integration: the shipped desktop entries and project type pass the
// desktop's own checkers, and each item of the integration page installs and removes its
// files for the user, running helper programs with argument vectors.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include "dialogs/program_settings_dialog.h"
#include "gui/program_shell_fixture.h"
#include "support/test_paths.h"

using namespace korvex;
using korvex::test::ShellFixture;

namespace {

// Runs a checker; its output when it fails.
QString check(const QString& program, const QStringList& arguments) {
  QProcess process;
  // Merged channels so that diagnostics written to stderr are part of the returned text.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // The 30 s wait applies only to starting; a checker that is not installed fails here with a
  // hint.
  if (!process.waitForStarted(30000)) return program + " cannot be started (scripts/install-deps.sh installs it)";
  process.waitForFinished(60000);
  QString output = QString::fromLocal8Bit(process.readAll());
  // A nonzero exit is a failure, and its whole output is returned.
  if (process.exitCode() != 0) return program + ": " + output;
  // desktop-file-validate reports hints and warnings with exit code 0.
  if (output.contains("error:")) return program + ": " + output;
  // An empty string means the checker passed; callers test isEmpty.
  return {};
}

// Returns empty text when the file cannot be opened, so a later contains check fails rather than
// the test crashing.
QString read(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

}  // namespace

// Checks the shipped files with outside tools, the Exec quoting rule, and install and remove
// against a fixture home whose helper calls are recorded.
class DesktopIntegrationTest : public QObject {
  Q_OBJECT
 private slots:
  void theShippedFilesPassTheCheckers() {
    QString data = QString(testDataDir());
    QString problem = check("desktop-file-validate", {data + "/desktop/korvex.desktop", data + "/desktop/korvex-url-handler.desktop"});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    // xmllint checks the mime package and the SVG icon as XML; menu.htm is parsed as HTML below.
    problem = check("xmllint", {"--noout", data + "/desktop/korvex.xml", data + "/icons/korvex.svg"});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    problem = check("xmllint", {"--html", "--noout", data + "/menu.htm"});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    for (int size : {16, 32, 48, 64, 128, 256}) {
      // %2 is filled twice with the same size, so 48 gives icons/48x48/korvex.png; an image that
      // fails to load has an empty size and fails the compare.
      QImage icon(QString("%1/icons/%2x%2/korvex.png").arg(data).arg(size));
      QCOMPARE(icon.size(), QSize(size, size));
    }
  }

  void execValuesAreQuotedAsDesktopEntriesRequire_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("exec");
    QTest::newRow("plain") << "/usr/bin/korvex" << "/usr/bin/korvex";
    // A space makes the whole path go inside double quotes.
    QTest::newRow("space") << "/opt/my apps/korvex" << "\"/opt/my apps/korvex\"";
    // Inside quotes, " and $ each get a backslash, and that backslash is doubled again for the
    // entry's string escaping. So a"b$c becomes "a\\"b\\$c".
    QTest::newRow("quote and dollar") << "/opt/a\"b$c/korvex" << "\"/opt/a\\\\\"b\\\\$c/korvex\"";
    // A percent sign is doubled and needs no quotes.
    QTest::newRow("percent") << "/opt/100%/korvex" << "/opt/100%%/korvex";
  }
  void execValuesAreQuotedAsDesktopEntriesRequire() {
    QFETCH(QString, path);
    QFETCH(QString, exec);
    QCOMPARE(shell::desktopExecQuote(path), exec);
  }

  void eachItemInstallsAndRemovesItsFiles() {
    ShellFixture f;
    auto& desktop = f.shell->desktopIntegration();
    // The menu entry must point at this build's korvex in the test binary folder.
    QString exe = QString(testBinDir()) + "/korvex";
    QString home = QString::fromStdString(f.window.home.path());

    // The menu entry points at this very program and passes the checker.
    QVERIFY(desktop.install(shell::DesktopItem::MenuEntry).isEmpty());
    QString entry = read(desktop.menuEntryPath());
    QVERIFY2(entry.contains("\nExec=" + exe + " %f\n"), qPrintable(entry));
    QVERIFY(QFileInfo::exists(desktop.iconPath()));
    // Besides the icon at iconPath, a 48x48 copy goes into the hicolor theme under the fixture
    // home.
    QVERIFY(QFileInfo::exists(home + "/share/icons/hicolor/48x48/apps/korvex.png"));
    QString problem = check("desktop-file-validate", {desktop.menuEntryPath()});
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    QVERIFY(desktop.install(shell::DesktopItem::AddressHandler).isEmpty());
    QVERIFY(read(desktop.handlerEntryPath()).contains("\nExec=" + exe + " /browser %u\n"));
    QVERIFY(desktop.install(shell::DesktopItem::ProjectFiles).isEmpty());
    QVERIFY(QFileInfo::exists(desktop.mimePackagePath()));
    QVERIFY(desktop.install(shell::DesktopItem::DesktopShortcut).isEmpty());
    // The desktop shortcut file must be executable.
    QVERIFY(QFileInfo(desktop.shortcutPath()).isExecutable());

    // Each recorded call is an argument vector with the program first, in call order. The menu
    // entry adds one call, the address handler two, the project files three and the shortcut none.
    QList<QStringList> expected{
        {"update-desktop-database", home + "/share/applications"},
        {"update-desktop-database", home + "/share/applications"},
        {"xdg-mime", "default", "korvex-url-handler.desktop", "x-scheme-handler/korvex"},
        {"update-mime-database", home + "/share/mime"},
        {"update-desktop-database", home + "/share/applications"},
        {"xdg-mime", "default", "korvex.desktop", "application/x-korvex-project"},
    };
    QCOMPARE(f.commands, expected);

    // Installing twice leaves one of each.
    QVERIFY(desktop.install(shell::DesktopItem::DesktopShortcut).isEmpty());
    // A second install replaces the shortcut instead of adding another file.
    QCOMPARE(QDir(home + "/Desktop").entryList(QDir::Files), QStringList{"korvex.desktop"});

    // Removed in a different order from the install; each remove must report no problems.
    for (auto item : {shell::DesktopItem::DesktopShortcut, shell::DesktopItem::MenuEntry,
                      shell::DesktopItem::AddressHandler, shell::DesktopItem::ProjectFiles})
      QVERIFY(desktop.remove(item).isEmpty());
    QVERIFY(!QFileInfo::exists(desktop.shortcutPath()));
    QVERIFY(!QFileInfo::exists(desktop.menuEntryPath()));
    QVERIFY(!QFileInfo::exists(desktop.handlerEntryPath()));
    QVERIFY(!QFileInfo::exists(desktop.mimePackagePath()));
  }

  void theMimeDatabaseKnowsProjectFilesOnceInstalled() {
    ShellFixture f;
    QString mime = QString::fromStdString(f.window.home.file("share/mime"));
    // A real integration over the fixture's folders, so update-mime-database actually runs against
    // share/mime.
    shell::DesktopIntegration desktop(QString(testBinDir()) + "/korvex", testDataDir(),
                                      {QString::fromStdString(f.window.home.file("share/applications")), mime,
                                       QString::fromStdString(f.window.home.file("share/icons/hicolor")),
                                       QString::fromStdString(f.window.home.file("Desktop"))},
                                      [](const QString& program, const QStringList& arguments, QString* error) {
                                        if (program == "xdg-mime") return true;  // would change the user's defaults
                                        // Every other helper goes to the real process runner.
                                        return shell::processRunner()(program, arguments, error);
                                      },
                                      {});
    QStringList problems = desktop.install(shell::DesktopItem::ProjectFiles);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    // globs2 is written by update-mime-database and maps the *.kxp pattern to the project type.
    QString globs = read(mime + "/globs2");
    QVERIFY2(globs.contains("application/x-korvex-project:*.kxp"), qPrintable(globs));
  }

  void theButtonsOfThePageRunTheItemsAndSayHowItWent() {
    ShellFixture f;
    auto& dialog = f.shell->settingsDialog();
    // Button2 installs the menu entry, and the last notice is entry 38 of section 14 in English.
    dialog.findChild<QPushButton*>("Button2")->click();
    QVERIFY(QFileInfo::exists(f.shell->desktopIntegration().menuEntryPath()));
    QCOMPARE(f.informed.last(), test::languageEntry("english", 14, 38));
    dialog.findChild<QPushButton*>("ButtonRemove2")->click();
    QVERIFY(!QFileInfo::exists(f.shell->desktopIntegration().menuEntryPath()));
    // The bookmarklet page opens in the browser.
    dialog.findChild<QPushButton*>("Button4")->click();
    QCOMPARE(f.opened.size(), 1);
    // The page is handed over as a local file URL to menu.htm in the data folder.
    QCOMPARE(f.opened.at(0).toLocalFile(), QString(testDataDir()) + "/menu.htm");
  }
};

QTEST_MAIN(DesktopIntegrationTest)
#include "desktop_integration_test.moc"
