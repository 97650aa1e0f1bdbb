// The connection dialog TForm3 and the dial-up log-in prompt TForm10: the controls
// round-trip the connection settings and korvex.ini, the proxy password stays protected
// in the file, the list buttons, the import of the desktop's proxy, and the commands that
// open the dialog. KORVEX_SCREENSHOT_DIR set to a folder saves pictures of both windows.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <QToolButton>

#include <filesystem>
#include <map>

#include "common/file_io.h"
#include "dialogs/connection_dialog.h"
#include "dialogs/dial_login_dialog.h"
#include "gui/dialog_driver.h"
#include "dialogs/program_settings_dialog.h"
#include "gui/main_window_fixture.h"
#include "gui/program_shell_fixture.h"
#include "settings/password_protection.h"
#include "project/project_writer.h"
#include "shell/ui/engine_crawl_runner.h"
#include "support/fake_dialler.h"
#include "support/test_http_server.h"

using namespace korvex;
using korvex::test::whenShown;

namespace {

struct DialogFixture {
  // Members are built in declaration order, so f and dialler exist before the dialog that this
  // initializer builds from them, and they are destroyed after it.
  DialogFixture() : dialog(f.context, f.window->userInterface(), f.window->connectionSettings(), &dialler) {}
  template <typename T>
  T* control(const char* name) {
    // findChild returns nullptr when no child carries the name.
    return dialog.findChild<T*>(name);
  }
  // Reads a key of the kSaveInternetSettings section as text, so the checks look at what save
  // wrote to the settings file rather than at the dialog's controls.
  std::string value(std::string_view key) { return f.context.settings.readText(settings::kSaveInternetSettings, key); }

  test::WindowFixture f;
  test::FakeDialler dialler;
  dialogs::ConnectionDialog dialog;
};

// Copies the list's texts in row order so that a whole list can be compared with a QStringList.
QStringList items(QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

}  // namespace

class ConnectionDialogTest : public QObject {
  Q_OBJECT
 private slots:
  void theControlsShowTheFileAndOkWritesThemBack() {
    DialogFixture d;
    settings::ConnectionSettings stored;
    stored.storeInFile = true;
    stored.dialList = {"Mobile", "DSL"};
    stored.activeEntry = "Mobile";
    stored.dialAttempts = 4;
    stored.dialInterval = 7;
    stored.proxyEnabled = true;
    stored.proxyHost = "127.0.0.1";
    stored.proxyPort = 3128;
    stored.proxyLogin = "walker";
    stored.proxyPassword = "pr0xy-secret";
    // The kParam flag is set before storing, so the values go to the file and load reads them back
    // from there.
    QVERIFY(d.f.context.settings.writeFlag(settings::kSaveInternetSettings, settings::kParam, true).ok());
    QVERIFY(settings::saveConnectionDialogSettings(d.f.context.settings, d.f.context.protector, stored).ok());

    d.dialog.load();
    QCOMPARE(items(d.control<QListWidget>("ListBox1")), (QStringList{"Mobile", "DSL"}));
    QCOMPARE(d.control<QLineEdit>("Edit1")->text(), QString("4"));
    QCOMPARE(d.control<QLineEdit>("edit2")->text(), QString("7"));
    QVERIFY(d.control<QRadioButton>("RadioButton1")->isChecked());
    // CheckBox1 stays hidden while the settings are kept in the file; with kParam off it is
    // visible, as the next test shows.
    QVERIFY(d.control<QCheckBox>("CheckBox1")->isHidden());
    QVERIFY(d.control<QCheckBox>("CheckBox2")->isChecked());
    QCOMPARE(d.control<QLineEdit>("ProxyName")->text(), QString("127.0.0.1"));
    QCOMPARE(d.control<QLineEdit>("ProxyPort")->text(), QString("3128"));
    QCOMPARE(d.control<QLineEdit>("ProxyLogin")->text(), QString("walker"));
    QCOMPARE(d.control<QLineEdit>("ProxyPassword")->text(), QString("pr0xy-secret"));
    QCOMPARE(d.control<QLineEdit>("ProxyPassword")->echoMode(), QLineEdit::Password);
    QCOMPARE(d.control<QComboBox>("LMDComboBox1")->currentText(), QString("Mobile"));  // from the phone book
    QVERIFY(d.control<QLineEdit>("ProxyName")->isEnabled());

    // The list loses its first entry, the port is emptied, a new password is typed.
    d.control<QListWidget>("ListBox1")->setCurrentRow(0);
    QTest::mouseClick(d.control<QPushButton>("Button_Del"), Qt::LeftButton);
    d.control<QLineEdit>("ProxyPort")->clear();
    d.control<QLineEdit>("ProxyPassword")->setText("n3w-secret");
    // Deleting the selected first entry leaves "DSL" as the only entry and as the active
    // connection. The list is written as a count under kPerebor plus numbered keys from
    // "perebor#1", and the cleared port field is written as 0.
    QVERIFY(d.dialog.save());
    QCOMPARE(d.value(settings::kActiveConnect), std::string("DSL"));
    QCOMPARE(d.value(settings::kPerebor), std::string("1"));
    QCOMPARE(d.value("perebor#1"), std::string("DSL"));
    QCOMPARE(d.value(settings::kProxyPort), std::string("0"));
    const std::string file = readWholeFile(d.f.context.settings.path()).value();
    // Neither password appears in the file as plain text, while unprotecting the stored value with
    // the context's protector gives back the new one; the window's own settings hold it in plain
    // form.
    QVERIFY(file.find("n3w-secret") == std::string::npos);
    QVERIFY(file.find("pr0xy-secret") == std::string::npos);
    QCOMPARE(d.f.context.protector.unprotect(d.value(settings::kProxyPassword)).value(), std::string("n3w-secret"));
    const settings::ConnectionSettings& memory = d.f.window->connectionSettings();
    QCOMPARE(memory.activeEntry, std::string("DSL"));
    QCOMPARE(memory.proxyPassword, std::string("n3w-secret"));
    // Saving valid input raises no message.
    QVERIFY(d.f.messages.isEmpty());
  }

  // With kParam off the file receives only kActiveConnect and kCancelAutoping while the proxy host
  // stays in memory. Choosing RadioButton2 disables the phone-book box and Edit1, saves "#" as the
  // active connection and keeps the entry active before it, "Mobile", as previousEntry.
  void withoutParamOnlyTheExistingConnectionIsWritten() {
    DialogFixture d;
    d.f.window->connectionSettings().activeEntry = "Mobile";
    QVERIFY(d.f.context.settings.writeFlag(settings::kSaveInternetSettings, settings::kParam, false).ok());
    d.dialog.load();
    d.control<QCheckBox>("CheckBox2")->setChecked(true);
    d.control<QLineEdit>("ProxyName")->setText("proxy.lan");
    d.control<QRadioButton>("RadioButton2")->setChecked(true);
    QVERIFY(d.control<QCheckBox>("CheckBox1")->isVisibleTo(&d.dialog));
    QVERIFY(!d.control<QComboBox>("LMDComboBox1")->isEnabled());
    QVERIFY(!d.control<QLineEdit>("Edit1")->isEnabled());
    d.control<QCheckBox>("CheckBox1")->setChecked(true);
    QVERIFY(d.dialog.save());
    QCOMPARE(d.value(settings::kActiveConnect), std::string("#"));
    QCOMPARE(d.value(settings::kCancelAutoping), std::string("1"));
    QCOMPARE(d.value(settings::kProxyName), std::string());  // only in memory
    const settings::ConnectionSettings& memory = d.f.window->connectionSettings();
    QCOMPARE(memory.activeEntry, std::string("#"));
    QCOMPARE(memory.previousEntry, std::string("Mobile"));
    QCOMPARE(memory.proxyHost, std::string("proxy.lan"));
  }

  // With RadioButton1 chosen, an empty edit2 makes save fail without writing a new active
  // connection, and the same check refuses close() until the field holds a number.
  void anEmptyNumberFieldKeepsTheDialogOpen() {
    DialogFixture d;
    d.dialog.load();
    d.control<QRadioButton>("RadioButton1")->setChecked(true);
    d.control<QLineEdit>("edit2")->clear();
    QVERIFY(!d.dialog.save());
    // On a first start the settings file may not exist yet, so either that or the unchanged "#"
    // passes.
    QVERIFY(!d.f.context.settings.exists() || d.value(settings::kActiveConnect) == "#");
    d.dialog.show();
    QVERIFY(!d.dialog.close());  // the window's close button is refused too
    d.control<QLineEdit>("edit2")->setText("5");
    QVERIFY(d.dialog.close());
  }

  // Moving the top row up or the bottom row down leaves the list as it was, as does a button
  // pressed with no row selected. Add appends the box's current entry, "Mobile" in this fixture.
  void theListButtonsEditTheDialList_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("up") << 1 << "Button_Up" << QStringList{"B", "A", "C"};
    QTest::newRow("up at the top") << 0 << "Button_Up" << QStringList{"A", "B", "C"};
    QTest::newRow("down") << 1 << "Button_Down" << QStringList{"A", "C", "B"};
    QTest::newRow("down at the bottom") << 2 << "Button_Down" << QStringList{"A", "B", "C"};
    QTest::newRow("delete") << 1 << "Button_Del" << QStringList{"A", "C"};
    QTest::newRow("no selection") << -1 << "Button_Up" << QStringList{"A", "B", "C"};
    QTest::newRow("add the box's entry") << -1 << "Button_Add" << QStringList{"A", "B", "C", "Mobile"};
  }
  void theListButtonsEditTheDialList() {
    QFETCH(int, row);
    QFETCH(QString, button);
    QFETCH(QStringList, expected);
    DialogFixture d;
    d.dialog.load();
    d.control<QRadioButton>("RadioButton1")->setChecked(true);  // the first start's choice is "#"
    auto* list = d.control<QListWidget>("ListBox1");
    list->addItems({"A", "B", "C"});
    // A row of -1 clears the selection for the rows that test buttons without one.
    list->setCurrentRow(row);
    // qPrintable's pointer lives only until the end of this statement, which is long enough for
    // the lookup.
    QTest::mouseClick(d.control<QPushButton>(qPrintable(button)), Qt::LeftButton);
    QCOMPARE(items(list), expected);
  }

  // A full proxy URL gives its host and port with the user and password dropped. An upper-case
  // HTTP_PROXY without a scheme is split at its last colon, so "a:b:3128" gives host "a:b". With
  // no variable set, the fields stay empty and one message is shown.
  void theImportButtonTakesTheDesktopsProxy() {
    struct Case {
      std::map<std::string, std::string> environment;
      QString host, port;
      bool says;
    };
    const Case cases[] = {
        {{{"http_proxy", "http://user:pw@proxy.example:8080/"}}, "proxy.example", "8080", false},
        {{{"HTTP_PROXY", "a:b:3128"}}, "a:b", "3128", false},
        {{}, "", "", true},
    };
    for (const auto& c : cases) {
      DialogFixture d;
      d.dialog.load();
      d.control<QCheckBox>("CheckBox2")->setChecked(true);
      auto environment = c.environment;
      // Both desktop lookups are replaced: the first answers environment variables from the case's
      // map, the second always answers nothing, so only the map can supply a proxy.
      d.dialog.setSystemProxySources(
          [environment](const std::string& name) -> std::optional<std::string> {
            auto it = environment.find(name);
            if (it == environment.end()) return std::nullopt;
            return it->second;
          },
          [](const std::vector<std::string>&) -> std::optional<std::string> { return std::nullopt; });
      QTest::mouseClick(d.control<QPushButton>("tfXPButton3"), Qt::LeftButton);
      QCOMPARE(d.control<QLineEdit>("ProxyName")->text(), c.host);
      QCOMPARE(d.control<QLineEdit>("ProxyPort")->text(), c.port);
      QCOMPARE(d.f.messages.size(), c.says ? 1 : 0);
    }
  }

  void withoutNetworkManagerTheBoxSaysWhy() {
    DialogFixture d;
    // A dialler that reports Unsupported leaves the phone-book box empty and makes the dialog show
    // a note that names nmcli.
    d.dialler.setAvailable(makeError(ErrorCode::Unsupported, "missing"));
    d.dialog.load();
    QCOMPARE(d.control<QComboBox>("LMDComboBox1")->count(), 0);
    auto* note = d.control<QLabel>("PhoneBookNote");
    QVERIFY(note->isVisibleTo(&d.dialog));
    QVERIFY(note->text().contains("nmcli"));
  }

  void theCommandsOpenTheDialog_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("menu item") << "N47";
    QTest::newRow("tool button") << "ToolButton13";
  }
  void theCommandsOpenTheDialog() {
    QFETCH(QString, command);
    test::WindowFixture f;
    QString title;
    // whenShown runs the callback when a window named TForm3 appears; the callback records the
    // title, saves a picture and rejects the dialog, and *shown then tells whether it ran.
    auto shown = whenShown("TForm3", [&](QWidget* dialog) {
      title = dialog->windowTitle();
      QVERIFY(test::saveScreenshot(dialog, "connection-dialog.png"));
      static_cast<QDialog*>(dialog)->reject();
    });
    // The data mixes a menu item and a tool button, so each name is tried as a QAction first and
    // as a button otherwise.
    if (auto* item = f.window->findChild<QAction*>(command)) {
      QVERIFY(item->isEnabled());
      item->trigger();
    } else {
      auto* button = f.window->findChild<QAbstractButton*>(command);
      QVERIFY(button && button->isEnabled());
      button->click();
    }
    QVERIFY(*shown);
    QCOMPARE(title, QString("Connection settings"));
  }

  // With CheckBox4 checked, writeSettings sets kParam to "1", sets storeInFile and writes the
  // connection. The list goes out as kRazmPerebor 2 with "perebor#2" holding "B", and
  // kActiveConnect is written as "A", although memory held "B". Unchecking writes "0", clears
  // storeInFile and leaves the other keys as they were.
  void theProgramSettingsOkWritesTheConnectionWhenAsked() {
    test::ShellFixture f;
    auto& connection = f.window.window->connectionSettings();
    connection.activeEntry = "B";
    connection.dialList = {"A", "B"};
    connection.proxyEnabled = true;
    connection.proxyHost = "proxy.lan";
    connection.proxyPort = 8080;
    auto& dialog = f.shell->settingsDialog();
    dialog.loadControls();
    auto* keep = dialog.findChild<QCheckBox*>("CheckBox4");
    auto read = [&](std::string_view key) { return f.window.context.settings.readText(settings::kSaveInternetSettings, key); };
    keep->setChecked(true);
    QVERIFY(dialog.writeSettings());
    QCOMPARE(read(settings::kParam), std::string("1"));
    QCOMPARE(read(settings::kActiveConnect), std::string("A"));
    QCOMPARE(read(settings::kRazmPerebor), std::string("2"));
    QCOMPARE(read("perebor#2"), std::string("B"));
    QCOMPARE(read(settings::kDialKol), std::string("10"));  // unset attempts take their default
    QCOMPARE(read(settings::kProxyName), std::string("proxy.lan"));
    QVERIFY(connection.storeInFile);
    keep->setChecked(false);
    QVERIFY(dialog.writeSettings());
    QCOMPARE(read(settings::kParam), std::string("0"));
    QCOMPARE(read(settings::kActiveConnect), std::string("A"));  // left as it was
    QVERIFY(!connection.storeInFile);
  }

  void startAsksForTheLogInDialsAndHangsUpAtTheEnd() {
    test::TempFolder home;
    // The test builds its own program context rather than the window fixture, so that a
    // FakeDialler can be moved into it before the window is made. The settings ask to dial
    // "Mobile" with kDialKol 2 and kDialBetween 1.
    shell::ProgramContext context(test::programPathsIn(home.path()), home.file("key"));
    QVERIFY(context.settings.writeFirstStartValues(context.paths, false).ok());
    context.languageName = "english";
    QVERIFY(context.language.loadLanguageFile(settings::languageFilePath(context.paths, context.languageName)).ok());
    QVERIFY(context.settings
                .writeTexts({{settings::kSaveInternetSettings, settings::kActiveConnect, "Mobile"},
                             {settings::kSaveInternetSettings, settings::kDialKol, "2"},
                             {settings::kSaveInternetSettings, settings::kDialBetween, "1"}})
                .ok());
    auto fake = std::make_unique<test::FakeDialler>();
    // A raw pointer is kept before ownership moves into the context, so that the test can read
    // what was dialled; context is declared before window, so the dialler outlives the window.
    test::FakeDialler* dialler = fake.get();
    dialler->setLogIn({"walker", false});
    context.dialler = std::move(fake);
    shell::MainWindow window(context, shell::makeEngineRunnerFactory());
    // A 50 ms dispatcher interval lets the run's tick come often enough for the test.
    window.userInterface().setDispatcherInterval(50);
    QStringList messages;
    // Every message is answered Ok and its text recorded, so the run never waits on a box and the
    // texts can be searched for the password afterwards.
    window.userInterface().setMessageResponder([&](MessageKind, const QString& text, MessageButtons) {
      messages << text;
      return MessageAnswer::Ok;
    });

    // The local server serves "alpha" at /a.txt; the crawl must save it under a folder named after
    // the host and the server's port, next to the project file.
    test::TestHttpServer server;
    server.addRoute({.path = "/a.txt", .body = "alpha"});
    const std::string path = home.file("projects/p.kxp");
    std::filesystem::create_directories(home.file("projects"));
    project::KnownLinksProjectRequest request;
    request.path = path;
    request.addresses = {server.url("/a.txt")};
    project::ProjectSettings ignored;
    QVERIFY(project::createKnownLinksProject(request, context.protector, ignored).ok());
    QVERIFY(window.openProject(QString::fromStdString(path)));

    // When the log-in prompt TForm10 shows, a password is typed and Button2 pressed; the test then
    // waits up to 120 s for the prompt, the end of the run and exactly one hang-up together.
    auto prompted = whenShown("TForm10", [](QWidget* prompt) {
      prompt->findChild<QLineEdit*>("Edit2")->setText("typed-secret");
      QTest::mouseClick(prompt->findChild<QPushButton*>("Button2"), Qt::LeftButton);
    });
    window.findChild<QToolButton*>("statictext1")->click();
    QTRY_VERIFY_WITH_TIMEOUT(*prompted && !window.crawlRunning() && dialler->hangUps() == 1, 120000);
    QCOMPARE(dialler->dialledEntries(), std::vector<std::string>{"Mobile"});
    QCOMPARE(dialler->passwords(), std::vector<std::string>{"typed-secret"});
    QVERIFY(dialler->storedUserNames().empty());  // unchanged, so not written again
    QVERIFY(readWholeFile(home.file("projects/127.0.0.1_" + std::to_string(server.port()) + "/a.txt")).value() ==
            "alpha");
    // The typed password must appear in no message and not in status panel 1.
    for (const QString& text : messages) QVERIFY2(!text.contains("typed-secret"), qPrintable(text));
    QVERIFY(!window.statusPanelText(1).contains("typed-secret"));
  }

  void theLogInPromptAnswersOnceAndKeepsNoPassword() {
    test::WindowFixture f;
    // ask shows the prompt with the given user name filled in. After OK it returns the name and
    // password, reports "ok" and empties the password field; after Escape it returns nothing and
    // reports "cancel".
    dialogs::DialLogInDialog prompt(f.context);
    auto typed = whenShown("TForm10", [&](QWidget* dialog) {
      QCOMPARE(dialog->findChild<QLineEdit*>("Edit1")->text(), QString("walker"));
      QCOMPARE(dialog->findChild<QLineEdit*>("Edit2")->echoMode(), QLineEdit::Password);
      dialog->findChild<QLineEdit*>("Edit2")->setText("dial-secret");
      QVERIFY(test::saveScreenshot(dialog, "dial-login-prompt.png"));
      QTest::mouseClick(dialog->findChild<QPushButton*>("Button2"), Qt::LeftButton);
    });
    auto answer = prompt.ask("walker");
    QVERIFY(*typed);
    QVERIFY(answer.has_value());
    QCOMPARE(answer->userName, std::string("walker"));
    QCOMPARE(answer->password, std::string("dial-secret"));
    QCOMPARE(prompt.promptResult(), std::string("ok"));
    QVERIFY(prompt.findChild<QLineEdit*>("Edit2")->text().isEmpty());

    auto cancelled = whenShown("TForm10", [&](QWidget* dialog) {
      QTest::keyClick(dialog->findChild<QLineEdit*>("Edit2"), Qt::Key_Escape);
    });
    QVERIFY(!prompt.ask("").has_value());
    QVERIFY(*cancelled);
    QCOMPARE(prompt.promptResult(), std::string("cancel"));
  }
};

QTEST_MAIN(ConnectionDialogTest)
#include "connection_dialog_test.moc"
