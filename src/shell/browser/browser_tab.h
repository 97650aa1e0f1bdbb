// The main window's browser tab XPTabSheet2: the address box, the navigation buttons,
// the bookmarks and open-file menu of the home button, the options menu (offline, text
// size, pictures), printing, and the page area with a status line that counts the
// requests to the web refused while offline.
#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

#include "shell/browser/browser_history.h"

class QAction;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPrinter;
class QToolButton;

namespace korvex::shell {

class PageView;

inline constexpr double kTextSizeZoom[5] = {1.5, 1.25, 1.0, 0.85, 0.7};  // N17 (largest) .. N21

class BrowserTab : public QWidget {
  Q_OBJECT
 public:
  // `text` gives language entry 1:N with the design caption as fallback; `projectFolder`
  // the open project's folder ("" when none), read at each navigation.
  BrowserTab(std::function<QString(int entry, const QString& design)> text,
             std::function<QString()> projectFolder, QWidget* parent = nullptr);
  ~BrowserTab() override;

  void applyLanguage();
  // Opens a page the program chose (a start page, a stored document): not recorded in
  // the history.
  void openPage(const QUrl& address);
  // What the home button opens: the open project's stored start page.
  void setHomePage(const QUrl& address) { m_home = address; }
  // Loads the address box's text (Enter, a choice in its list, the go button).
  void navigateToAddressBox();
  void goBack();
  void goForward();
  void goHome();
  void printPage();
  void openFile();
  void setOffline(bool offline);
  // Text size 0 (largest) .. 4 (smallest), as the items N17 .. N21.
  void setTextSize(int size);

  bool rendersPages() const;
  PageView& view() { return *m_view; }
  const BrowserHistory& history() const { return m_history; }
  QString statusText() const;

  // Seams for tests and other front ends: the choice of a printer (the print dialog by
  // default), of a file to open (the open dialog by default), and where the user's
  // browsers keep their bookmarks (the home folder by default).
  void setPrinterChooser(std::function<bool(QPrinter&)> choose) { m_choosePrinter = std::move(choose); }
  void setFileChooser(std::function<QString()> choose) { m_chooseFile = std::move(choose); }
  void setBookmarksHome(const QString& home) { m_bookmarksHome = home; }
  QMenu* bookmarksMenu() const { return m_bookmarks; }

 signals:
  // The page has finished loading (or failed to).
  void pageLoaded(bool ok);

 private:
  // The tab's controls: the tool bar, the page, the status line and the two
  // drop-down menus, then their connections.
  void buildControls();
  QHBoxLayout* buildToolBar();
  void buildHomeMenu();
  void buildOptionsMenu();
  void connectToolBar();
  void connectView();
  QToolButton* toolButton(const char* name) const;
  void showStatus();
  void fillBookmarks();
  QString text(int entry, const char* design) const;

  std::function<QString(int, const QString&)> m_text;
  std::function<QString()> m_projectFolder;
  std::function<bool(QPrinter&)> m_choosePrinter;
  std::function<QString()> m_chooseFile;
  QString m_bookmarksHome;
  BrowserHistory m_history;
  QUrl m_home;
  // Set just before the page area goes where the program sent it; such navigations
  // never count as a click in the page.
  bool m_programNavigation = false;
  QString m_printNote;  // the last print's result, shown in the status line

  QComboBox* m_address = nullptr;
  PageView* m_view = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_addressBand = nullptr;
  QMenu* m_homeMenu = nullptr;
  QMenu* m_optionsMenu = nullptr;
  QMenu* m_bookmarks = nullptr;
  QMenu* m_textSizes = nullptr;
  std::unique_ptr<QPrinter> m_printer;  // kept until the page is printed
};

}  // namespace korvex::shell
