// Switching the interface language at run time: the main window and an open dialog take
// the new language's captions (compared with the language files), panel 1 keeps its
// meaning, the choice is written to korvex.ini, and Qt's own texts follow. Setting
// KORVEX_SCREENSHOTS to a folder saves a picture of the German main window there.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "dialogs/program_settings_dialog.h"
#include "gui/program_shell_fixture.h"
#include "shell/ui/about_window.h"
#include "shell/ui/tray_icon.h"

using namespace korvex;
using korvex::test::languageEntry;
using korvex::test::ShellFixture;
using korvex::test::withoutAccelerator;

namespace {

// Picks the text each control type shows. QPushButton is tried before QAbstractButton so that a
// set tooltip wins. Accelerators are stripped from actions and menus, and an unknown type gives
// "<no caption>", which no entry matches.
QString captionOf(QObject* object) {
  if (auto* action = qobject_cast<QAction*>(object)) return withoutAccelerator(action->text());
  if (auto* menu = qobject_cast<QMenu*>(object)) return withoutAccelerator(menu->title());
  if (auto* box = qobject_cast<QGroupBox*>(object)) return box->title();
  if (auto* label = qobject_cast<QLabel*>(object)) return label->text();
  if (auto* button = qobject_cast<QPushButton*>(object)) return button->toolTip().isEmpty() ? button->text() : button->toolTip();
  if (auto* button = qobject_cast<QAbstractButton*>(object)) return button->text();
  return "<no caption>";
}

// Main-window controls and their entries of section 1.
struct MainCaption {
  const char* name;
  // Index of the entry in section 1 of the language file that this control's caption must equal.
  int entry;
};
// Several controls may share one entry; N22 and XPHoverLabel2 both show entry 6.
const MainCaption kMainCaptions[] = {
    {"statictext1", 164}, {"ToolButton17", 10}, {"ToolButton11", 191}, {"N41", 211}, {"N42", 212},
    {"N22", 6},           {"XPHoverLabel2", 6}, {"XPTask3", 189},      {"N44", 218}, {"N3", 117},
};

}  // namespace

// Each test builds a ShellFixture and switches the language either through the settings dialog's
// combo box or by calling switchLanguage directly.
class LanguageSwitchTest : public QObject {
  Q_OBJECT
 private slots:
  void switchingRecaptionsTheMainWindowAndAnOpenDialog_data() {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("language");
    // The first column is the combo box text; the second is the language file name that is
    // expected to be stored.
    QTest::newRow("German") << "German" << "german";
    QTest::newRow("Russian") << "Russian" << "russian";
  }
  void switchingRecaptionsTheMainWindowAndAnOpenDialog() {
    QFETCH(QString, item);
    QFETCH(QString, language);
    const std::string name = language.toStdString();
    ShellFixture f;
    auto* window = f.window.window.get();
    // Panel 1 shows English entry 35. After the switch it must show entry 35 of the new language,
    // so the window maps the old text back to its entry.
    window->setStatusPanelText(1, languageEntry("english", 1, 35));  // "Ready"
    auto& dialog = f.shell->settingsDialog();
    dialog.loadControls();
    dialog.show();
    // The About window is opened so that its title is checked as well.
    f.shell->aboutWindow().showAbout();

    // Nothing else is called: changing the combo text alone must switch the language and write it
    // to korvex.ini.
    dialog.findChild<QComboBox*>("LMDComboBox1")->setCurrentText(item);

    QCOMPARE(f.window.context.languageName, name);
    QCOMPARE(f.window.context.settings.readText(settings::kLanguage), name);
    for (const MainCaption& c : kMainCaptions) {
      QObject* control = window->findChild<QObject*>(c.name);
      QVERIFY2(control, c.name);
      QCOMPARE(captionOf(control), languageEntry(name, 1, c.entry));
    }
    QCOMPARE(window->statusPanelText(1), languageEntry(name, 1, 35));
    QCOMPARE(dialog.windowTitle(), languageEntry(name, 14, 0));
    QCOMPARE(dialog.findChild<QAbstractButton*>("CheckBox9")->text(), languageEntry(name, 14, 6));
    QCOMPARE(dialog.findChild<QLabel*>("Label7")->text(), languageEntry(name, 14, 30));
    QCOMPARE(f.shell->aboutWindow().windowTitle(), languageEntry(name, 7, 0));
    // The tray menu's N24 takes entry 168 of section 1.
    QCOMPARE(withoutAccelerator(f.shell->tray().menu()->findChild<QAction*>("N24")->text()), languageEntry(name, 1, 168));

    // Pictures only the German run, and only when KORVEX_SCREENSHOTS is set; the dialogs are
    // hidden first so only the main window is shown.
    if (const char* folder = std::getenv("KORVEX_SCREENSHOTS"); folder && name == "german") {
      dialog.hide();
      f.shell->aboutWindow().hide();
      window->resize(900, 560);
      window->show();
      QVERIFY(QTest::qWaitForWindowExposed(window));
      window->grab().save(QString(folder) + "/main-window-de.png");
    }

    // And back, without restarting.
    dialog.findChild<QComboBox*>("LMDComboBox1")->setCurrentText("English");
    QCOMPARE(f.window.context.settings.readText(settings::kLanguage), std::string("english"));
    for (const MainCaption& c : kMainCaptions)
      QCOMPARE(captionOf(window->findChild<QObject*>(c.name)), languageEntry("english", 1, c.entry));
    QCOMPARE(window->statusPanelText(1), languageEntry("english", 1, 35));
    QCOMPARE(dialog.windowTitle(), languageEntry("english", 14, 0));
  }

  void qtsOwnTextsFollowTheLanguage() {
    ShellFixture f;
    QVERIFY(f.shell->switchLanguage("german").ok());
    // Qt translates its own "Cancel" in the QPlatformTheme context only when the language's Qt
    // translations are installed.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Abbrechen"));
    QVERIFY(f.shell->switchLanguage("russian").ok());
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString::fromUtf8("Отмена"));
    QVERIFY(f.shell->switchLanguage("english").ok());
    // English must give back Qt's source text, so the German and Russian translators have been
    // removed.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QString("Cancel"));
  }

  void aPanelTextOutsideTheTableBecomesEntry200() {
    ShellFixture f;
    f.window.window->setStatusPanelText(1, "a text of no language");
    QVERIFY(f.shell->switchLanguage("german").ok());
    // Text that matches no entry of the table becomes entry 200 of the new language.
    QCOMPARE(f.window.window->statusPanelText(1), languageEntry("german", 1, 200));
  }

  void aMissingLanguageFileIsAnErrorAndTheChoiceIsStillWritten() {
    ShellFixture f;
    // The data folder now has no Language/ folder, so loading the German file fails.
    f.window.context.paths.dataDir = f.window.home.path();  // holds no Language/ folder
    Status switched = f.shell->switchLanguage("german");
    QVERIFY(!switched.ok());
    QCOMPARE(f.window.context.settings.readText(settings::kLanguage), std::string("german"));
  }

  // For each language, the menu bar and each top menu form one group. Every visible item needs an
  // "&" followed by a character, and within a group no two items may share that key, compared in
  // lower case.
  void menusGetDistinctAccelerators() {
    ShellFixture f;
    for (const char* language : {"english", "german", "russian"}) {
      QVERIFY(f.shell->switchLanguage(language).ok());
      QMenuBar* bar = f.window.window->menuBar();
      QList<QList<QAction*>> groups;
      groups << bar->actions();
      for (QAction* top : bar->actions())
        if (top->menu()) groups << top->menu()->actions();
      for (const auto& group : groups) {
        QStringList keys;
        for (QAction* action : group) {
          if (action->isSeparator() || !action->isVisible()) continue;
          QString text = action->text();
          int mark = text.indexOf('&');
          QVERIFY2(mark >= 0 && mark + 1 < text.size(), qPrintable(language + QString(": ") + text));
          // For "&File" the key is "f".
          QString key = text.mid(mark + 1, 1).toLower();
          QVERIFY2(!keys.contains(key), qPrintable(language + QString(": ") + text));
          keys << key;
        }
      }
    }
  }

  void toolButtonsAreWideEnoughForTheirCaptions() {
    ShellFixture f;
    for (const char* language : {"english", "german", "russian"}) {
      QVERIFY(f.shell->switchLanguage(language).ok());
      f.window.window->show();
      for (const char* name : {"statictext1", "statictext2", "ToolButton17", "ToolButton13", "ToolButton18", "ToolButton11"}) {
        auto* button = f.window.window->findChild<QToolButton*>(name);
        QVERIFY(button);
        // Polled for up to 20 s because the layout is done by the event loop after show; each
        // button must also be at least 92 pixels wide.
        QTRY_VERIFY2_WITH_TIMEOUT(button->width() >= button->sizeHint().width(), qPrintable(language + QString(" ") + name), 20000);
        QVERIFY(button->width() >= 92);
      }
    }
  }
};

QTEST_MAIN(LanguageSwitchTest)
#include "language_switch_test.moc"
