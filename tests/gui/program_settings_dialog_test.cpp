// The program settings dialog: every control shows and writes its key of korvex.ini,
// a bad limit writes nothing, and the captions come from the language table. Setting
// KORVEX_SCREENSHOTS to a folder saves a picture of the dialog there.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "dialogs/program_settings_dialog.h"
#include "gui/program_shell_fixture.h"

using namespace korvex;
using korvex::test::ShellFixture;

namespace {

// Each row pairs a check box's objectName with the settings key it shows and writes.
struct FlagRow {
  const char* control;
  std::string_view section;
};
// The same table drives the data rows and also the check that writing one box leaves every other
// row's key unchanged.
const FlagRow kFlagRows[] = {
    {"CheckBox1", settings::kSavePositionAndSize}, {"CheckBox9", settings::kMinimizeInTray},
    {"CheckBox10", settings::kShowBuffer},         {"CheckBox2", settings::kFormStayOnTop},
    {"CheckBox3", settings::kNoStartTwoCopy},      {"CheckBox5", settings::kStartWindow},
    {"CheckBox12", settings::kMakeProjectBackup},  {"CheckBox8", settings::kShowStat},
    {"CheckBox11", settings::kOpenFolderWithZip},  {"CheckBox6", settings::kAutoUpdate},
    {"CheckBox4", settings::kSaveInternetSettings},
};

}  // namespace

class ProgramSettingsDialogTest : public QObject {
  Q_OBJECT
 private slots:
  // The key is converted with an explicit length because a string_view need not end in a null
  // character.
  void eachCheckBoxShowsAndWritesItsKey_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("section");
    for (const FlagRow& row : kFlagRows)
      QTest::newRow(row.control) << row.control << QString::fromLatin1(row.section.data(), row.section.size());
  }
  // The sequence true, false, true tests loading and writing in both directions. On each pass the
  // box starts from the value just loaded from the file.
  void eachCheckBoxShowsAndWritesItsKey() {
    QFETCH(QString, control);
    QFETCH(QString, section);
    ShellFixture f;
    auto& settings = f.window.context.settings;
    auto& dialog = f.shell->settingsDialog();
    std::string key = section.toStdString();
    auto* box = dialog.findChild<QCheckBox*>(control);
    QVERIFY2(box, qPrintable(control));
    for (bool value : {true, false, true}) {
      // The file's value reaches the box ...
      QVERIFY(settings.writeFlag(key, settings::kParam, value).ok());
      dialog.loadControls();
      QCOMPARE(box->isChecked(), value);
      // ... and the box's opposite reaches the file, leaving the other boxes' keys alone.
      std::vector<bool> others;
      // The snapshot is indexed like kFlagRows, so others[i] is compared with the same row's key
      // after the write.
      for (const FlagRow& row : kFlagRows) others.push_back(settings.readFlag(row.section));
      box->setChecked(!value);
      QVERIFY(dialog.writeSettings());
      QCOMPARE(settings.readFlag(key), !value);
      for (std::size_t i = 0; i < std::size(kFlagRows); ++i)
        if (kFlagRows[i].section != key) QCOMPARE(settings.readFlag(kFlagRows[i].section), bool(others[i]));
    }
  }

  // Choosing the default browser (XPRadioButton2) corresponds to kViewIntBrowser being false. Both
  // limits live in the kDelimites section.
  void browserChoiceAndLimitsShowAndWriteTheirKeys() {
    ShellFixture f;
    auto& settings = f.window.context.settings;
    auto& dialog = f.shell->settingsDialog();
    auto* internal = dialog.findChild<QRadioButton*>("XPRadioButton1");
    auto* external = dialog.findChild<QRadioButton*>("XPRadioButton2");
    auto* disk = dialog.findChild<QLineEdit*>("Edit1");
    auto* files = dialog.findChild<QLineEdit*>("Edit2");
    QVERIFY(internal && external && disk && files);

    QVERIFY(settings.writeFlag(settings::kViewIntBrowser, settings::kParam, false).ok());
    QVERIFY(settings.writeNumber(settings::kDelimites, settings::kDiskSpace, 250).ok());
    QVERIFY(settings.writeNumber(settings::kDelimites, settings::kFilesMore, 0).ok());
    dialog.loadControls();
    QVERIFY(external->isChecked() && !internal->isChecked());
    QCOMPARE(disk->text(), QString("250"));
    QCOMPARE(files->text(), QString("0"));

    internal->setChecked(true);
    disk->setText("0");
    // The surrounding spaces are accepted, and the value is stored as 5000. The default of -1 in
    // the reads below shows whether a key was written at all.
    files->setText(" 5000 ");
    QVERIFY(dialog.writeSettings());
    QVERIFY(settings.readFlag(settings::kViewIntBrowser));
    QCOMPARE(settings.readNumber(settings::kDelimites, settings::kDiskSpace, -1), 0);
    QCOMPARE(settings.readNumber(settings::kDelimites, settings::kFilesMore, -1), 5000);
  }

  // Each row breaks exactly one of the two limit fields, while the other holds a valid whole
  // number.
  void aLimitThatIsNotAWholeNumberWritesNothing_data() {
    QTest::addColumn<QString>("disk");
    QTest::addColumn<QString>("files");
    QTest::newRow("letters") << "12x" << "1000";
    QTest::newRow("empty") << "100" << "";
    QTest::newRow("negative") << "-1" << "1000";
    QTest::newRow("fraction") << "100" << "2.5";
    QTest::newRow("too large") << "100" << "99999999999999999999999";
  }
  void aLimitThatIsNotAWholeNumberWritesNothing() {
    QFETCH(QString, disk);
    QFETCH(QString, files);
    ShellFixture f;
    auto& settings = f.window.context.settings;
    auto& dialog = f.shell->settingsDialog();
    dialog.loadControls();
    std::string before = f.window.home.read("korvex.ini");
    // The check box is flipped as well, so any partial write before the limit check would show up
    // as a change in the file's bytes.
    dialog.findChild<QCheckBox*>("CheckBox1")->setChecked(!settings.readFlag(settings::kSavePositionAndSize));
    dialog.findChild<QLineEdit*>("Edit1")->setText(disk);
    dialog.findChild<QLineEdit*>("Edit2")->setText(files);
    // A rejected limit makes writeSettings return false, leaves korvex.ini byte-for-byte
    // unchanged, shows the language entry 14:40 once, and switches the dialog to page index 2.
    QVERIFY(!dialog.writeSettings());
    QCOMPARE(f.window.home.read("korvex.ini"), before);
    QCOMPARE(f.informed.size(), 1);
    QCOMPARE(f.informed.at(0), test::languageEntry("english", 14, 40));
    QCOMPARE(dialog.findChild<QTabWidget*>("PageControl1")->currentIndex(), 2);
  }

  // Button7 carries the Cancel caption. Clicking it hides the dialog, and the toggled box is not
  // written.
  void cancelWritesNothing() {
    ShellFixture f;
    auto& dialog = f.shell->settingsDialog();
    dialog.loadControls();
    std::string before = f.window.home.read("korvex.ini");
    dialog.findChild<QCheckBox*>("CheckBox2")->toggle();
    dialog.show();
    dialog.findChild<QPushButton*>("Button7")->click();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(f.window.home.read("korvex.ini"), before);
  }

  // writeSettings applies the stay-on-top hint to the main window straight away, both when setting
  // and when clearing it.
  void stayOnTopFollowsOkAtOnce() {
    ShellFixture f;
    auto& dialog = f.shell->settingsDialog();
    dialog.loadControls();
    dialog.findChild<QCheckBox*>("CheckBox2")->setChecked(true);
    QVERIFY(dialog.writeSettings());
    QVERIFY(f.window.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    dialog.findChild<QCheckBox*>("CheckBox2")->setChecked(false);
    QVERIFY(dialog.writeSettings());
    QVERIFY(!f.window.window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  }

  void captionsComeFromTheLanguageTable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("entry");
    QTest::newRow("window behaviour group") << "XPGroupBox2" << 4;
    QTest::newRow("minimise to tray") << "CheckBox9" << 6;
    QTest::newRow("backup") << "CheckBox12" << 35;
    QTest::newRow("language group") << "XPGroupBox4" << 36;
    QTest::newRow("project files label") << "Opt_menu7" << 20;
    QTest::newRow("set-up button") << "Button5" << 33;
    QTest::newRow("remove button") << "ButtonRemove5" << 37;
    QTest::newRow("default browser") << "XPRadioButton2" << 25;
    QTest::newRow("disk unit") << "Label5" << 28;
    QTest::newRow("OK") << "Button6" << 31;
    QTest::newRow("Cancel") << "Button7" << 32;
  }
  // The three casts are tried without else. A control matching none of them leaves the caption
  // empty, which then fails the comparison. Every row also checks the dialog title (entry 0) and
  // the second tab's text (entry 2).
  void captionsComeFromTheLanguageTable() {
    QFETCH(QString, name);
    QFETCH(int, entry);
    ShellFixture f;
    auto& dialog = f.shell->settingsDialog();
    QObject* control = dialog.findChild<QObject*>(name);
    QVERIFY2(control, qPrintable(name));
    QString caption;
    if (auto* box = qobject_cast<QGroupBox*>(control)) caption = box->title();
    if (auto* label = qobject_cast<QLabel*>(control)) caption = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(control)) caption = button->text();
    QCOMPARE(caption, test::languageEntry("english", 14, entry));
    QCOMPARE(dialog.windowTitle(), test::languageEntry("english", 14, 0));
    auto* pages = dialog.findChild<QTabWidget*>("PageControl1");
    QCOMPARE(pages->tabText(1), test::languageEntry("english", 14, 2));
  }

  // The dialog is left on page 2 with the flag off in the file. openFromCommand must reload the
  // controls and return to page 0 before the dialog is shown.
  void theCommandLoadsTheControlsOnTheFirstPage() {
    ShellFixture f;
    auto& dialog = f.shell->settingsDialog();
    auto* pages = dialog.findChild<QTabWidget*>("PageControl1");
    pages->setCurrentIndex(2);
    QVERIFY(f.window.context.settings.writeFlag(settings::kShowStat, settings::kParam, false).ok());
    // The starting values are the opposite of the expected ones, so the test fails if the timer
    // never runs or if the controls are not loaded.
    bool checkedWhenShown = true;
    int pageWhenShown = -1;
    // A zero-delay timer fires only once the dialog's own event loop is running. It records the
    // state, saves the optional picture, and rejects the dialog, so openFromCommand returns
    // Rejected.
    QTimer::singleShot(0, &dialog, [&] {
      checkedWhenShown = dialog.findChild<QCheckBox*>("CheckBox8")->isChecked();
      pageWhenShown = pages->currentIndex();
      if (const char* folder = std::getenv("KORVEX_SCREENSHOTS"))
        dialog.grab().save(QString(folder) + "/settings-dialog.png");
      dialog.reject();
    });
    QCOMPARE(dialog.openFromCommand(), int(QDialog::Rejected));
    QCOMPARE(checkedWhenShown, false);
    QCOMPARE(pageWhenShown, 0);
  }

  void theLanguageBoxShowsTheCurrentLanguage() {
    ShellFixture f;
    auto& dialog = f.shell->settingsDialog();
    auto* box = dialog.findChild<QComboBox*>("LMDComboBox1");
    // The box lists English, German and Russian in that order.
    QCOMPARE(box->count(), 3);
    QCOMPARE(box->itemText(0), QString("English"));
    QCOMPARE(box->itemText(1), QString("German"));
    QCOMPARE(box->itemText(2), QString("Russian"));
    // Only the context's language name changes. loadControls selects the matching entry, and the
    // stored language key still reads "english" afterwards.
    f.window.context.languageName = "russian";
    dialog.loadControls();
    QCOMPARE(box->currentText(), QString("Russian"));
    // Loading does not switch the language.
    QCOMPARE(f.window.context.settings.readText(settings::kLanguage), std::string("english"));
  }
};

QTEST_MAIN(ProgramSettingsDialogTest)
#include "program_settings_dialog_test.moc"
