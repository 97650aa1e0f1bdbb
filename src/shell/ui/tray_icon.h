// The tray icon LMDTrayIcon1: hidden until the program hides in the tray (F12, or
// Minimise while "minimize in tray" is on); its hint shows the bytes and files fetched,
// its menu offers About, the settings, the clipboard watch switch, Restore and Exit.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

#include "shell/ui/program_context.h"

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace korvex::model {
class UrlQueue;
}

namespace korvex::shell {

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  struct Commands {
    std::function<void()> about;
    std::function<void()> settings;
    std::function<void()> exit;
    // Says, once per program run, that the desktop has no tray.
    std::function<void(const QString& text)> tellNoTray;
    // After the window came back from the tray.
    std::function<void()> restored;
  };

  // `window`, `context` and `queue` outlive the icon. `trayAvailable` is what
  // QSystemTrayIcon::isSystemTrayAvailable() says (tests pass their own). Interface thread.
  TrayIcon(ProgramContext& context, QWidget& window, const model::UrlQueue& queue, Commands commands,
           bool trayAvailable, QObject* parent = nullptr);
  ~TrayIcon() override;

  // Hides the window and shows the icon. Without a tray the window stays and the user
  // is told so once; returns false then.
  bool minimizeToTray();
  // Shows the window again in front of the others and hides the icon.
  void restoreFromTray();
  // True while the icon is shown (the program is hidden in the tray).
  bool active() const { return m_active; }

  // Entry 1:88, the bytes fetched, a line break, entry 1:89 and the files fetched.
  QString hintText() const;
  void refreshHint();
  // The menu's captions in the current language, and the clipboard item's tick.
  void applyLanguage();

  QMenu* menu() const { return m_menu; }

 private:
  QString text(int entry) const;
  QString text(TextId id) const;

  ProgramContext& m_context;
  QWidget& m_window;
  const model::UrlQueue& m_queue;
  Commands m_commands;
  bool m_available;
  bool m_active = false;
  bool m_toldNoTray = false;
  QSystemTrayIcon* m_icon = nullptr;
  QMenu* m_menu = nullptr;
  QTimer m_hintTimer;
};

}  // namespace korvex::shell
