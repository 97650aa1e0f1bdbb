/*
 * Keeps a tray icon whose menu captions and tooltip come from section 1 of the language file, and
 * swaps the main window with that icon. minimizeToTray hides the window, shows the icon and starts
 * a one-second timer that rewrites the tooltip from the queue's counters. restoreFromTray is
 * reached from the Restore item or a click on the icon; it undoes those steps and then calls the
 * restored command. Each menu command is an optional callback that is skipped when empty.
 */
#include "shell/ui/tray_icon.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWidget>

#include "common/language_texts.h"
#include "model/url_queue.h"
#include "shell/ui/display_text.h"

namespace korvex::shell {

using namespace korvex::settings;
namespace {

constexpr int kMainSection = 1;
constexpr int kHintRefreshMs = 1000;

struct TrayItem {
  const char* name;
  int entry;
};
// applyLanguage finds each action by these object names, so every name here must match one given
// to an action in the constructor.
constexpr TrayItem kItems[] = {{"TrayAbout", 166}, {"N23", 167}, {"N24", 168}, {"c1", 31}, {"N27", 32}};

}  // namespace

TrayIcon::TrayIcon(ProgramContext& context, QWidget& window, const model::UrlQueue& queue, Commands commands,
                   bool trayAvailable, QObject* parent)
    : QObject(parent),
      m_context(context),
      m_window(window),
      m_queue(queue),
      m_commands(std::move(commands)),
      m_available(trayAvailable) {
  m_menu = new QMenu(&window);
  m_menu->setObjectName("tfXPPopUpMenu3");
  auto item = [&](const char* name) {
    QAction* action = m_menu->addAction(QString());
    action->setObjectName(name);
    return action;
  };
  connect(item("TrayAbout"), &QAction::triggered, this, [this] {
    if (m_commands.about) m_commands.about();
  });
  connect(item("N23"), &QAction::triggered, this, [this] {
    if (m_commands.settings) m_commands.settings();
  });
  QAction* watch = item("N24");
  watch->setCheckable(true);
  // The item toggles the stored flag rather than trusting the action's own check state; the tick
  // is reread from the settings each time the menu opens.
  connect(watch, &QAction::triggered, this, [this] {
    (void)m_context.settings.writeFlag(kShowBuffer, kParam, !m_context.settings.readFlag(kShowBuffer));
  });
  m_menu->addSeparator();
  connect(item("c1"), &QAction::triggered, this, [this] { restoreFromTray(); });
  m_menu->addSeparator();
  connect(item("N27"), &QAction::triggered, this, [this] {
    if (m_commands.exit) m_commands.exit();
  });
  connect(m_menu, &QMenu::aboutToShow, this, [this, watch] { watch->setChecked(m_context.settings.readFlag(kShowBuffer)); });

  m_icon = new QSystemTrayIcon(QApplication::windowIcon(), this);
  m_icon->setObjectName("LMDTrayIcon1");
  m_icon->setContextMenu(m_menu);
  // Only a plain click restores the window; other activation reasons, such as a context-menu
  // request, are left to Qt.
  connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger) restoreFromTray();
  });
  // The tray has no hover event to hook: the hint follows the figures while shown.
  m_hintTimer.setInterval(kHintRefreshMs);
  connect(&m_hintTimer, &QTimer::timeout, this, &TrayIcon::refreshHint);
  applyLanguage();
}

TrayIcon::~TrayIcon() = default;

QString TrayIcon::text(int entry) const {
  return displayText(m_context.language.entry(kMainSection, entry), m_context.languageName);
}

QString TrayIcon::text(TextId id) const { return displayText(m_context.language.entry(id), m_context.languageName); }

void TrayIcon::applyLanguage() {
  for (const TrayItem& item : kItems)
    if (auto* action = m_menu->findChild<QAction*>(item.name)) action->setText(text(item.entry));
  refreshHint();
}

QString TrayIcon::hintText() const {
  model::CrawlCounters counters = m_queue.counters();
  return text(texts::kBytesDownloaded) + QString::number(counters.bytesTotal) + "\n" + text(texts::kFilesDownloaded) +
         QString::number(counters.filesDone);
}

void TrayIcon::refreshHint() { m_icon->setToolTip(hintText()); }

bool TrayIcon::minimizeToTray() {
  if (!m_available) {
    // The flag is set even when no callback is given, so the message is offered at most once for
    // the life of this object.
    if (!m_toldNoTray && m_commands.tellNoTray) m_commands.tellNoTray(text(texts::kTheDesktopHasNoNotificationArea));
    m_toldNoTray = true;
    return false;
  }
  // The tooltip is filled before the icon appears, so it is current at once rather than only after
  // the first timer tick.
  refreshHint();
  m_icon->show();
  m_hintTimer.start();
  m_active = true;
  m_window.hide();
  return true;
}

void TrayIcon::restoreFromTray() {
  // Stopping the timer first keeps the tooltip from being refreshed while the icon is hidden.
  m_hintTimer.stop();
  m_icon->hide();
  m_active = false;
  m_window.showNormal();
  m_window.raise();
  m_window.activateWindow();
  if (m_commands.restored) m_commands.restored();
}

}  // namespace korvex::shell
