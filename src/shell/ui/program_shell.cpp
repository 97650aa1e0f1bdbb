/*
 * Ties the main window to the program-wide parts around it: the program settings dialog, the about
 * and start windows, the tray icon, the clipboard watch and the desktop integration, all built in
 * the constructor from the shared ProgramContext and the given options. The hooks and commands
 * handed to those parts call back into this object or into the window. The window's named actions
 * and buttons are then found by object name and connected, so the window must already hold those
 * children. An event filter on the window re-applies captions when the language changes and hides
 * the window to the tray after it is minimised. Command-line arguments and clipboard addresses end
 * in bringing the window up and opening a project or the new site dialog.
 */
#include "shell/ui/program_shell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include "analysis/page_type_list.h"
#include "common/language_texts.h"
#include "dialogs/program_settings_dialog.h"
#include "mirror/mirror_localizer.h"
#include "shell/ui/about_window.h"
#include "shell/ui/clipboard_watch.h"
#include "shell/ui/command_line_request.h"
#include "shell/ui/display_text.h"
#include "shell/ui/main_window.h"
#include "shell/ui/start_window.h"
#include "shell/ui/tray_icon.h"

namespace korvex::shell {

using namespace korvex::settings;
namespace {

// Language section of the main window's texts, read by mainText(int).
constexpr int kMainSection = 1;
// Entries in the program settings dialog's language section that integrate reports: done, or
// problems followed by their list.
constexpr int kSettingsDone = 38;
constexpr int kSettingsProblems = 39;

// Items that would write mail or open the maker's web site: the product has neither yet.
constexpr const char* kNoSiteYet[] = {"N5", "N6", "N38", "N54", "N39"};

// An object found by name is turned on whether it is an action or a widget; an object that is
// neither stays as it is.
void enable(QObject* object) {
  if (auto* action = qobject_cast<QAction*>(object)) action->setEnabled(true);
  if (auto* widget = qobject_cast<QWidget*>(object)) widget->setEnabled(true);
}

// The caption without its accelerator mark.
QString plainCaption(QString caption) {
  // Removes each & followed by a character other than &, so "&Open && Save" becomes "Open & Save";
  // a trailing & stays.
  caption.remove(QRegularExpression("&(?=[^&])"));
  return caption;
}

// "&" before the first letter of `caption` not in `used`; the caption unchanged when
// every letter is taken.
QString withAccelerator(const QString& caption, QString& used) {
  // Working on the plain caption means an existing mark is replaced rather than doubled.
  QString plain = plainCaption(caption);
  for (qsizetype i = 0; i < plain.size(); ++i) {
    // Letters are compared in lower case, and spaces and punctuation are skipped. Example: with
    // used = "f", "File" skips F, takes i, returns "F&ile" and leaves used = "fi".
    QChar c = plain.at(i).toLower();
    if (!c.isLetterOrNumber() || used.contains(c)) continue;
    used += c;
    return plain.left(i) + "&" + plain.mid(i);
  }
  // No free letter: the plain caption is returned, so any earlier mark is lost.
  return plain;
}

// Each menu starts with its own empty set of used letters, so one letter may recur in different
// menus. Separators and hidden items get no mark and use up no letter. A submenu's item takes its
// letter in the parent before the submenu is handled with a fresh set.
void assignWithin(QMenu* menu) {
  QString used;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    action->setText(withAccelerator(action->text(), used));
    if (QMenu* sub = action->menu()) assignWithin(sub);
  }
}

}  // namespace

// The menu bar's titles share one set of letters, and every drop-down below gets its own set.
// Hidden titles are not skipped here, unlike items inside menus.
void assignMenuAccelerators(QMenuBar* menuBar) {
  QString used;
  for (QAction* action : menuBar->actions()) {
    action->setText(withAccelerator(action->text(), used));
    if (QMenu* menu = action->menu()) assignWithin(menu);
  }
}

ProgramShell::ProgramShell(ProgramContext& context, MainWindow& window, Options options, QObject* parent)
    : QObject(parent), m_context(context), m_window(window), m_options(std::move(options)) {
  // A missing process runner is replaced with the default one before DesktopIntegration receives
  // it below.
  if (!m_options.runner) m_options.runner = processRunner();

  dialogs::ProgramSettingsDialog::Hooks hooks;
  hooks.switchLanguage = [this](const std::string& name) {
    // A failed switch is reported only when an inform callback was given; otherwise it is dropped.
    Status switched = switchLanguage(name);
    if (!switched && m_options.inform)
      m_options.inform(kProgramTitle, QString::fromStdString(switched.error().describe()));
  };
  hooks.applyStayOnTop = [this](bool stayOnTop) {
    m_window.setTopmost(stayOnTop ? MainWindow::kTopmost : MainWindow::kNotTopmost);
  };
  hooks.integrate = [this](int item, bool install) { integrate(item, install); };
  // The flag is set on the window's connection settings either way, but only turning it on writes
  // them to the settings file; turning it off succeeds without writing.
  hooks.saveInternetSettings = [this](bool save) {
    settings::ConnectionSettings& connection = m_window.connectionSettings();
    connection.storeInFile = save;
    return save ? settings::saveInternetSettings(m_context.settings, connection) : Status::success();
  };
  hooks.warn = [this](const QString& text) {
    if (m_options.inform) m_options.inform(kProgramTitle, text);
  };
  // These windows are children of the main window, so Qt deletes them with it; the shell keeps
  // plain pointers.
  m_settings = new dialogs::ProgramSettingsDialog(m_context, std::move(hooks), &m_window);
  m_about = new AboutWindow(m_context, &m_window);
  m_start = new StartWindow(m_context, [this] { openSettings(); }, &m_window);
  // A file from the start window counts as opened only when openUrl is set and returns true.
  m_start->setFileOpener([this](const QUrl& file) { return m_options.openUrl && m_options.openUrl(file); });

  TrayIcon::Commands trayCommands;
  trayCommands.about = [this] { showAbout(); };
  trayCommands.settings = [this] { openSettings(); };
  trayCommands.exit = [this] {
    restoreFromTray();
    m_window.close();
  };
  trayCommands.restored = [this] { comeUpInFront(); };
  trayCommands.tellNoTray = [this](const QString& text) {
    if (m_options.inform) m_options.inform(kProgramTitle, text);
  };
  m_tray = std::make_unique<TrayIcon>(m_context, m_window, m_window.queue(), std::move(trayCommands),
                                      m_options.trayAvailable);

  ClipboardWatch::Hooks watchHooks;
  watchHooks.crawlRunning = [this] { return m_window.crawlRunning(); };
  watchHooks.openAddress = [this](const QString& address) { openAddress(address); };
  // The clipboard watch asks the window whether a crawl runs and sends found addresses to
  // openAddress.
  m_clipboard = std::make_unique<ClipboardWatch>(m_context.settings, std::move(watchHooks), m_options.clipboard);

  m_desktop = std::make_unique<DesktopIntegration>(
      QString::fromStdString(m_context.paths.executablePath), QString::fromStdString(m_context.paths.dataDir),
      m_options.desktopFolders, m_options.runner,
      [this](const QString& page) { return m_options.openUrl && m_options.openUrl(QUrl::fromLocalFile(page)); });
  // The result of findChild is used unchecked, so the dialog must contain a widget named
  // ButtonRemove4.
  m_settings->findChild<QWidget*>("ButtonRemove4")->hide();  // the page installs nothing

  // Must follow the construction above: the wired slots call the dialogs and the tray.
  wireCommands();
  m_window.installEventFilter(this);
  // A crawl that ends while the window is hidden in the tray brings the window back from it.
  connect(&m_window, &MainWindow::crawlEnded, this, [this] {
    if (m_tray->active()) restoreFromTray();
  });
  // Qt's own texts are installed for the language before the accelerators are assigned.
  m_qtTexts.install(m_context.languageName);
  applyLanguage();
}

// Removing the filter keeps the window from calling into a destroyed shell.
ProgramShell::~ProgramShell() { m_window.removeEventFilter(this); }

// Section 1 entry, converted by displayText for the current language.
QString ProgramShell::mainText(int entry) const {
  return displayText(m_context.language.entry(kMainSection, entry), m_context.languageName);
}

QString ProgramShell::mainText(TextId id) const {
  return displayText(m_context.language.entry(id), m_context.languageName);
}

void ProgramShell::wireCommands() {
  // Each named object is looked up in the window; a name with no object is skipped silently.
  auto find = [this](const char* name) { return m_window.findChild<QObject*>(name); };
  auto onTrigger = [&](const char* name, auto slot) {
    QObject* object = find(name);
    if (!object) return;
    enable(object);
    // The object is enabled before it is connected. An action and a tool button are both handled,
    // so a menu item and a button with the same slot do the same thing.
    if (auto* action = qobject_cast<QAction*>(object)) connect(action, &QAction::triggered, this, slot);
    if (auto* button = qobject_cast<QToolButton*>(object)) connect(button, &QToolButton::clicked, this, slot);
  };
  onTrigger("ToolButton17", [this] { openSettings(); });
  onTrigger("N46", [this] { openSettings(); });
  onTrigger("ToolButton18", [this] { showHelp(); });
  onTrigger("N37", [this] { showHelp(); });
  onTrigger("N7", [this] { showAbout(); });
  onTrigger("N50", [this] { showAbout(); });
  onTrigger("N9", [this] { openSettings(); });  // the browser tab's options: "view int browser" lives there
  // Connected without being enabled, unlike the items above, so N44 keeps whatever enabled state
  // the window gave it.
  if (auto* localise = m_window.findChild<QAction*>("N44"))
    connect(localise, &QAction::triggered, this, [this] { runLinkLocalisation(); });
  // Hidden items are also skipped later when accelerator letters are assigned.
  for (const char* name : kNoSiteYet)
    if (auto* action = m_window.findChild<QAction*>(name)) action->setVisible(false);

  // Keys beyond the function keys: the desktop's usual ones.
  if (auto* open = m_window.findChild<QAction*>("N22")) open->setShortcuts({QKeySequence(Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_O)});
  if (auto* site = m_window.findChild<QAction*>("N14")) site->setShortcuts({QKeySequence(Qt::Key_F2), QKeySequence(Qt::CTRL | Qt::Key_N)});
  if (auto* exit = m_window.findChild<QAction*>("N49")) exit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
  // Shortcuts are children of the window, so they act while it is the active window and are
  // deleted with it.
  auto* hide = new QShortcut(QKeySequence(Qt::Key_F12), &m_window);
  hide->setObjectName("F12Shortcut");
  connect(hide, &QShortcut::activated, this, [this] { minimizeToTray(); });
  auto* settings = new QShortcut(QKeySequence(Qt::Key_F8), &m_window);
  settings->setObjectName("F8Shortcut");
  // F8 uses openAsItStands, while the menu items and tool button use openFromCommand.
  connect(settings, &QShortcut::activated, this, [this] { openSettingsAsItStands(); });
}

// Runs again on every language change: the window's captions are set afresh there, so the marks
// must be assigned after them.
void ProgramShell::applyLanguage() {
  m_tray->applyLanguage();
  assignMenuAccelerators(m_window.menuBar());
}

bool ProgramShell::eventFilter(QObject* watched, QEvent* event) {
  if (watched == &m_window) {
    // Window captions first, then the tray and the accelerators, which work on the new captions.
    if (event->type() == QEvent::LanguageChange) {
      m_window.applyLanguage("form_main");
      applyLanguage();
    } else if (event->type() == QEvent::WindowStateChange && m_window.isMinimized() &&
               m_context.settings.readFlag(kMinimizeInTray)) {
      // After the state change is done: hiding a window in the middle of it confuses
      // some window managers.
      QTimer::singleShot(0, this, [this] {
        // Checked again because the window may be restored before the deferred call runs.
        if (m_window.isMinimized()) minimizeToTray();
      });
    }
  }
  // Events are passed on and never swallowed.
  return QObject::eventFilter(watched, event);
}

// --- commands ---------------------------------------------------------------------------

void ProgramShell::openSettings() {
  // The watch stays paused while the dialog is open and resumes when the pause object goes out of
  // scope.
  ClipboardWatchPause pause(m_clipboard.get());
  m_settings->openFromCommand();
}

void ProgramShell::openSettingsAsItStands() {
  ClipboardWatchPause pause(m_clipboard.get());
  m_settings->openAsItStands();
}

QString ProgramShell::helpGuidePath() const {
  QString folder = QString::fromStdString(m_context.paths.dataDir) + "/help/";
  QString localised = folder + "guide_" + QtTranslations::localeCode(m_context.languageName) + ".html";
  // Prefers guide_<locale code>.html and falls back to guide_en.html when that file does not
  // exist.
  return QFileInfo::exists(localised) ? localised : folder + "guide_en.html";
}

void ProgramShell::showHelp() {
  QString guide = helpGuidePath();
  // Even the fallback is missing: the message ends with the path that was looked for.
  if (!QFileInfo::exists(guide)) {
    if (m_options.inform) m_options.inform(kProgramTitle, mainText(texts::kTheHelpGuideIsMissing) + guide);
    return;
  }
  if (m_options.openUrl) m_options.openUrl(QUrl::fromLocalFile(guide));
}

void ProgramShell::showAbout() { m_about->showAbout(); }

void ProgramShell::runLinkLocalisation() {
  // Localisation is refused with a warning while a crawl runs.
  if (m_window.crawlRunning()) {
    m_window.userInterface().showMessage(
        MessageKind::Warning, m_context.language.entry(texts::kThisIsNotAvailableWhileA), MessageButtons::Ok);
    return;
  }
  // The page type list is loaded from the data folder on each run, and a load error is shown
  // instead of running.
  auto pageTypes = analysis::PageTypeList::load(m_context.paths.dataDir + "/Data/parser.db");
  if (!pageTypes) {
    m_window.userInterface().showMessage(MessageKind::Error, pageTypes.error().describe(), MessageButtons::Ok);
    return;
  }
  (void)mirror::RunLocalizeCommand(m_window.project(), m_window.queue(), pageTypes->text(), m_window.userInterface(),
                                   m_context.text());
}

// Returns the tray's own answer.
bool ProgramShell::minimizeToTray() { return m_tray->minimizeToTray(); }

void ProgramShell::restoreFromTray() { m_tray->restoreFromTray(); }

Status ProgramShell::switchLanguage(const std::string& languageName) {
  return shell::switchLanguage(m_context, m_window, m_qtTexts, languageName);
}

// A first argument that is /browser or names a project file skips the start window, since the
// command line decides what opens.
void ProgramShell::showStartWindowIfWanted(const QStringList& arguments) {
  if (!arguments.isEmpty() &&
      (arguments.at(0).compare("/browser", Qt::CaseInsensitive) == 0 || arguments.at(0).contains(".kxp")))
    return;
  if (!m_context.settings.readFlag(kStartWindow)) return;
  ClipboardWatchPause pause(m_clipboard.get());
  switch (m_start->choose()) {
    case kStartWizard:
      // The wizard is triggered only when its action exists and is enabled.
      if (auto* wizard = m_window.findChild<QAction*>("N16"); wizard && wizard->isEnabled()) wizard->trigger();
      break;
    case kStartOpen: m_window.openProject(); break;
    case kStartRecent: m_window.showRecentProjects(); break;
    default: break;
  }
}

// The window leaves the tray and any minimised state before it is raised and activated.
void ProgramShell::bringWindowUp() {
  if (m_tray->active()) m_tray->restoreFromTray();
  if (m_window.isMinimized()) m_window.showNormal();
  m_window.raise();
  m_window.activateWindow();
  comeUpInFront();
}

void ProgramShell::comeUpInFront() {
  // Above the others only while "form stay on top" is on; the next resize applies the
  // setting even under an open dialog, as the window was just restored.
  m_window.setTopmost(m_context.settings.readFlag(kFormStayOnTop) ? MainWindow::kTopmost : MainWindow::kToTop);
  // The next resize then applies "form stay on top" even under an open dialog.
  m_window.markJustRestored();
}

void ProgramShell::openAddress(const QString& address) {
  bringWindowUp();
  // The clipboard watch stays paused while the new site dialog is open.
  ClipboardWatchPause pause(m_clipboard.get());
  m_window.openNewSiteProjectDialog(address);
}

void ProgramShell::handleArguments(const QStringList& arguments) {
  CommandLineRequest request = readCommandLine(arguments, QDir::currentPath());
  // A project path wins over any address, and nothing else is opened.
  if (!request.projectPath.isEmpty()) {
    bringWindowUp();
    m_window.openProject(request.projectPath);
    return;
  }
  // A browser request without an address takes one from the clipboard's text, when a clipboard was
  // given.
  if (request.browser && request.address.isEmpty() && m_options.clipboard)
    request.address = addressArgument(m_options.clipboard->text());
  if (!request.address.isEmpty()) {
    openAddress(request.address);
    return;
  }
  // With nothing to open, the window is only brought up.
  bringWindowUp();
}

void ProgramShell::integrate(int item, bool install) {
  // Items outside 1..kIntegrationButtons are ignored; the cast assumes the button numbers match
  // DesktopItem's values.
  if (item < 1 || item > dialogs::kIntegrationButtons) return;
  auto which = static_cast<DesktopItem>(item);
  QStringList problems = install ? m_desktop->install(which) : m_desktop->remove(which);
  auto text = [this](int entry) {
    return displayText(m_context.language.entry(dialogs::kLanguageSectionProgramSettings, entry), m_context.languageName);
  };
  // Without an inform callback the work is still done but nothing is reported.
  if (!m_options.inform) return;
  // Example: two problems give the problems text, a line break, then the two problems on separate
  // lines.
  if (problems.isEmpty())
    m_options.inform(m_settings->windowTitle(), text(kSettingsDone));
  else
    m_options.inform(m_settings->windowTitle(), text(kSettingsProblems) + "\n" + problems.join('\n'));
}

}  // namespace korvex::shell
