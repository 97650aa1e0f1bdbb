// The main window TForm1: tool bar, task pane, the crawl tab with the downloaded-files
// list and the stream grid, the menus and the five status panels, and the commands of
// the window that exist so far (open, recent projects, Start, Stop, abort a stream, exit).
#pragma once

#include <QMainWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/result.h"
#include "common/stop_check.h"
#include "common/user_interface.h"
#include "crawl/crawl_engine.h"
#include "model/url_queue.h"
#include "project/project_lock.h"
#include "project/project_lifecycle.h"
#include "project/project_settings.h"
#include "settings/connection_settings.h"
#include "shell/ui/crawl_runner.h"
#include "shell/ui/program_context.h"
#include "shell/ui/qt_user_interface.h"

class QAction;
class QDragEnterEvent;
class QDropEvent;
class QGroupBox;
class QLabel;
class QMenu;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace korvex::dialogs {
class ConnectionDialog;
class NewSiteDialog;
}

namespace korvex::shell {

class BackgroundWork;
class WindowScheduler;

inline constexpr int kStatusPanels = 5;
inline constexpr int kMaxStreams = 15;

class BrowserTab;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // `context` outlives the window. Without a factory the crawl commands stay disabled.
  explicit MainWindow(ProgramContext& context, CrawlRunnerFactory crawlFactory = {}, QWidget* parent = nullptr);
  ~MainWindow() override;

  const std::string& languageName() const { return m_context.languageName; }
  QtUserInterface& userInterface() { return *m_ui; }
  project::ProjectSettings& project() { return m_project; }
  model::UrlQueue& queue() { return m_queue; }

  // Captions of the window from the language table; "form_main" is this window's section.
  void applyLanguage(const std::string& windowSection);

  // --- what the core shows (through QtUserInterface) ----------------------------------
  void setStatusPanelText(int panel, const QString& text);  // panel 1..5
  QString statusPanelText(int panel) const;
  void setStatusProgress(int percent);
  void setStreamCellText(int slot, StreamColumn column, const QString& text);
  void setStreamProgressValue(int slot, int percent);
  // Empties the stream grid and makes one row per caption.
  void setStreamRowCaptions(const QStringList& captions);
  void addDownloadedFileRow(const QString& address, const QString& localPath, qint64 size);
  void clearDownloadedFileRows();

  // --- commands -----------------------------------------------------------------------
  // The open command: asks for a file unless `namedPath` is given (the named opening).
  // Returns true when a project was opened.
  bool openProject(const QString& namedPath = {});
  // The recent-projects menu beside the task pane, and the choice of its slot (1..5).
  void showRecentProjects();
  void openRecentProject(int slot);
  // The delete command: asks for a file unless `namedPath` is given, asks for
  // confirmation, deletes the project with its files, and closes it when it is open.
  void deleteProject(const QString& namedPath = {});
  void saveProject();
  void startCrawl(bool retryFailed);
  void stopCrawl();
  void abortStream(int row);
  // The task pane's hide/show switch (menu item N53).
  void toggleTaskPane();
  // The downloaded-files list's double-click: opens the stored document of `row`.
  void openStoredDocument(int row);
  // Shows the stored file `relativePath` of the open project: in the browser tab (brought
  // to the front) when "view int browser" is on, else in the desktop's program for it.
  // Missing files, files outside the project's folder and programs are refused with a
  // message. Returns true when the document was shown.
  bool showStoredDocument(const QString& relativePath);
  BrowserTab& browser() { return *m_browser; }
  // The command line: an argument containing ".kxp" opens that project.
  void handleCommandLine(const QStringList& arguments);

  // --- creating and configuring projects (project_commands.cpp) ------------------------
  // The new site project dialog with `address` in its start field; an empty address lets
  // the dialog take the clipboard's text. Refused with a warning while a crawl runs.
  void openNewSiteProjectDialog(const QString& address);
  void openKnownLinksProjectDialog();
  void openProjectWizard();
  // The task pane's "Create a new project": the chooser, then the chosen dialog.
  void showNewProjectChooser();
  // The project options dialog; refused while a crawl runs or with no project open.
  void openProjectOptions();
  project::ProjectCounter& projectCounter() { return m_projectCounter; }

  // --- the queue manager (queue_commands.cpp) -------------------------------------------
  // TForm4 over the open project's queue; refused while a crawl runs or with no project.
  void openQueueManager();

  // --- the scheduler (scheduler_commands.cpp) ------------------------------------------
  // TForm6; refused while a crawl runs.
  void openScheduler();
  WindowScheduler& windowScheduler() { return *m_scheduler; }

  // --- archives, export, found links, re-encoding, localisation -------------------------
  // Each runs its work off the interface thread (one piece at a time), with its progress
  // in the status bar, and names the result's folder with a button that opens it.
  // archive_commands.cpp: the ZIP archive of the mirror and the project export need an
  // open project; the CHM archive asks for a page and the found-links list for a project
  // file unless one is named.
  void zipMirror();
  void exportProject();
  void makeChmArchive(const QString& namedPage = {});
  void exportFoundLinks(const QString& namedProject = {});
  // recode_commands.cpp: TForm16, then `Decode_pages` for a project chosen in a file
  // dialog unless one is named.
  void reencodePages(const QString& namedProject = {});
  void Decode_pages(int sourceCodePage, int targetCodePage, const QString& namedProject = {});
  // localize_command.cpp: the open site project's pages linked to each other.
  void runLocalization();
  BackgroundWork& backgroundWork() { return *m_work; }
  // Where folders are opened ("Open folder", the ZIP setting); tests record them instead.
  void setFolderOpener(std::function<void(const QString&)> opener);

  bool crawlRunning() const;
  // The connection settings in force (read at start-up, changed by the connection dialog).
  settings::ConnectionSettings& connectionSettings() { return m_connection; }
  // The connection dialog TForm3 (ToolButton13, N47, F6), shown modally.
  void openConnectionDialog();
  // Places the window as the settings say: saved place and size, or centred.
  void placeWindow();
  // kTopmost keeps the window above the others, kNotTopmost lets it go, kToTop raises it
  // among the normal windows; place and size stay, and the window is not activated.
  enum Topmost { kNotTopmost = -1, kToTop = 0, kTopmost = 1 };
  void setTopmost(Topmost mode);
  bool topmost() const;
  // After the tray or the clipboard watch brought the window up: the next resize applies
  // "form stay on top" even while a dialog is open.
  void markJustRestored() { m_justRestored = true; }
  bool justRestored() const { return m_justRestored; }

 signals:
  // A run has ended (completed, stopped or failed to go on): seen on the tick after.
  void crawlEnded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Re-applies "form stay on top", unless a modal dialog or message is open.
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildToolBar();
  void buildMenus();
  QWidget* buildCentralArea();
  void buildTaskPane(QWidget* pane);
  QWidget* buildCrawlTab();
  void buildStatusBar();
  // The crawl's view of this window, handed to the crawl factory once.
  crawl::CrawlEnvironment crawlEnvironment();
  void applyCaptions(const std::function<QString(int entry, const QString& design)>& caption);
  void refreshCommandStates();
  void setProjectCommandsEnabled(bool enabled);
  void ensureStreamRow(int slot);
  void onTick();
  void closeProject();
  // project_commands.cpp: links the creating, options and not-yet-built commands.
  void connectProjectCommands();
  bool refusedWhileCrawling(int warningEntry);
  bool refusedWithoutProject();
  bool refusedWhileWorking();
  // A work's result that is a cancellation is named in the status line (true); other
  // results are left to the caller (false).
  bool reportedCancelled(const Error& error);
  void startBackgroundWork(int statusEntry, std::function<void(const std::function<void(int)>&, const std::atomic<bool>&)> job,
                           std::function<void()> onDone, bool cancellable = false);
  // A background work that ends in a result: `work` runs on the work's thread with
  // its progress and stop check; its value goes to `onValue` on the interface
  // thread. A cancelled work is named in the status line, a failed one in a message
  // (`describe` words the error where the caller has better words than its own).
  template <typename T>
  void runResultWork(int statusEntry, std::function<Result<T>(const std::function<void(int)>&, StopCheck)> work,
                     std::function<void(const T&)> onValue, bool cancellable,
                     std::function<std::string(const Error&)> describe = {});
  void showResultFolder(const std::string& message, const QString& folder);
  void openFolder(const QString& folder);
  // The crawl's completion message gains "Open folder" and, with a stored start page,
  // "Browse the copy".
  void addCompletionButtons(QMessageBox& box, const std::string& message);
  void openCreatedProject(const QString& path, int section, int createdEntry);
  void showNotAvailableYet();
  // connection_commands.cpp: the connection dialog's commands and the dial-up log-in.
  void connectConnectionCommands();
  // The log-in prompt TForm10 for a dial-up entry without a stored log-in.
  std::optional<crawl::DialLogIn> askDialLogIn(const std::string& entry, const std::string& userName);
  QString text(int entry) const;  // language entry 1:entry
  QString text(TextId id) const;
  QAction* action(const char* name) const;

  ProgramContext& m_context;
  project::ProjectSettings m_project;
  model::UrlQueue m_queue;
  // Held while a project is open: no other process writes it meanwhile.
  project::ProjectLock m_projectLock;
  std::unique_ptr<QtUserInterface> m_ui;
  std::unique_ptr<WindowScheduler> m_scheduler;
  BackgroundWork* m_work = nullptr;  // a child of the window
  std::function<void(const QString&)> m_folderOpener;
  settings::ConnectionSettings m_connection;
  std::unique_ptr<CrawlRunner> m_crawl;
  project::ProjectCounter m_projectCounter;
  // Kept between showings: the dialog remembers some fields from one showing to the next.
  dialogs::NewSiteDialog* m_newSiteDialog = nullptr;  // a child of the window
  dialogs::ConnectionDialog* m_connectionDialog = nullptr;  // a child, made when first shown

  QToolButton* m_startButton = nullptr;
  QToolButton* m_stopButton = nullptr;
  QWidget* m_taskPane = nullptr;
  QTabWidget* m_pages = nullptr;
  BrowserTab* m_browser = nullptr;  // XPTabSheet2
  QTableWidget* m_files = nullptr;    // GridView1
  QTableWidget* m_streams = nullptr;  // GridView2
  QMenu* m_streamMenu = nullptr;      // N3's menu
  QLabel* m_panels[kStatusPanels] = {};
  QProgressBar* m_progress = nullptr;
  bool m_taskPaneHidden = false;
  bool m_crawlWasRunning = false;
  bool m_justRestored = false;
  bool m_changingTopmost = false;
};

}  // namespace korvex::shell
