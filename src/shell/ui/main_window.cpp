/*
 * Builds and runs the program's main window: a toolbar, menus, a task pane of link buttons, a
 * crawl tab with tables of downloaded files and download streams, a browser tab and a row of
 * status panels. Most controls are reached by object name, so captions flow from the language
 * table through kCaptions, and enabling goes through setEnabledOf on the same names. The crawl
 * engine comes from the factory with a CrawlEnvironment that refers to this window's project,
 * queue and settings, and it reports back through the calls that fill the tables, panels and
 * progress bar. The tick handler drives the engine and refreshes which commands are enabled.
 * Opening, deleting and closing a project go through the project lock, the recent projects list
 * and the scheduler, and closing asks the scheduler first.
 */
#include "shell/ui/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeDatabase>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "model/local_paths.h"
#include "project/project_lifecycle.h"
#include "project/project_opener.h"
#include "settings/recent_projects.h"
#include "shell/ui/background_work.h"
#include "shell/browser/browser_tab.h"
#include "shell/browser/stored_document.h"
#include "shell/ui/display_text.h"
#include "shell/ui/stream_progress_delegate.h"
#include "shell/ui/window_scheduler.h"

namespace korvex::shell {
namespace {

// Minimum width of each toolbar button; a longer caption still widens the button.
constexpr int kToolButtonWidth = 92;
constexpr int kTaskPaneWidth = 200;
// Room left for a task link's text inside the pane: 200 - 30 = 170 pixels, beyond which
// setCaptionOf elides the caption.
constexpr int kTaskLinkTextWidth = kTaskPaneWidth - 30;
// Minimum widths of the status panels by index; index 1 also fixes the width of the progress bar
// that takes panel 2's place.
constexpr int kPanelWidths[kStatusPanels] = {300, 250, 60, 100, 70};
// Section of the language table that the int overload of text() and every Caption entry read.
constexpr int kLanguageSectionMain = 1;
// Item data role on the address cell of the files table that holds the downloaded file's local
// path.
constexpr int kLocalPathRole = Qt::UserRole + 2;

// Every captioned control of the window: its name, its design caption and the entry of
// language section 1 that replaces it.
struct Caption {
  const char* name;
  const char* design;
  // Entry number within kLanguageSectionMain; an empty text there leaves the design caption in
  // place, as applyLanguage decides.
  int entry;
};

// Walked by applyCaptions. Names missing from the window are skipped, and several names share an
// entry, so one language text can caption both a menu item and its task link.
constexpr Caption kCaptions[] = {
    {"statictext1", "Старт", 164},
    {"statictext2", "Стоп", 165},
    {"ToolButton17", "Настройки", 10},
    {"ToolButton13", "Соединение", 11},
    {"ToolButton18", "Помощь", 190},
    {"N5", "Написать письмо", 19},
    {"N6", "Зайти на сайт", 18},
    {"N7", "О программе", 17},
    {"ToolButton11", "Выход", 191},
    {"XPTask1", "Проект", 3},
    {"XPHoverLabel2", "Открыть проект", 6},
    {"XPHoverLabel15", "Последние проекты...", 104},
    {"XPHoverLabel3", "Сохранить проект", 7},
    {"XPHoverLabel14", "Удалить проект", 8},
    {"XPHoverLabel11", "Экспортировать проект...", 204},
    {"XPHoverLabel5", "Настройки проекта", 9},
    {"XPHoverLabel9", "Планировщик заданий", 12},
    {"XPTask3", "Утилиты", 189},
    {"XPHoverLabel10", "Создать CHM-архив", 121},
    {"XPHoverLabel12", "Создать ZIP-архив", 169},
    {"XPHoverLabel16", "Получить список найденных ссылок", 141},
    {"XPHoverLabel17", "Сменить кодировку скачанных документов", 146},
    {"N41", "Управление", 211},
    {"N42", "Запустить проект", 212},
    {"N51", "Запустить проект с докачкой недокачанных документов", 220},
    {"N43", "Остановить проект", 213},
    {"N46", "Настройки программы", 214},
    {"N47", "Настройки соединения", 215},
    {"N49", "Выход", 32},
    {"N2", "Проект", 3},
    {"N1", "Создать проект", 219},
    {"N14", "Скачать веб-сайт целиком или частично", 21},
    {"N15", "Скачать документы по известным ссылкам", 22},
    {"N16", "Запустить мастер создания проекта", 151},
    {"N22", "Открыть проект", 6},
    {"N28", "Сохранить проект", 7},
    {"N29", "Удалить проект", 8},
    {"N30", "Экспортировать проект", 204},
    {"N31", "Настройки проекта", 9},
    {"N32", "Планировщик заданий", 12},
    {"N4", "Утилиты", 189},
    {"CHM1", "Создать CHM-архив", 121},
    {"ZIP1", "Создать ZIP-архив", 169},
    {"N33", "Получить спислк найденных ссылок", 141},
    {"N34", "Сменить кодировку", 146},
    {"N36", "Диспетчер очереди", 217},
    {"N44", "Запустить локализацию", 218},
    {"N13", "О программе", 16},
    {"N37", "Помощь", 16},
    {"N38", "Написать письмо", 19},
    {"N54", "Подписаться на новости", 221},
    {"N39", "Зайти на сайта", 18},
    {"N50", "О программе", 17},
    {"N3", "Прервать закачку данного потока", 117},
};

// Commands whose windows come with later work; they stay disabled until then.
constexpr const char* kNotYetAvailable[] = {
    "ToolButton17", "ToolButton18", "N46", "N37", "N38", "N54", "N39", "N50", "N5", "N6", "N7",
};

// Commands that need an open project and are enabled exactly while one is open. Deleting
// asks for its file and needs none.
constexpr const char* kProjectCommands[] = {
    "N28", "N30", "N31", "N32", "ZIP1", "N36", "N44",
    "XPHoverLabel3", "XPHoverLabel5", "XPHoverLabel9", "XPHoverLabel11", "XPHoverLabel12",
};

// Sets the visible caption according to the control's kind. The order matters: QPushButton is
// itself a QAbstractButton, so task links must be matched before the general button case. Any
// other kind of object is left unchanged.
void setCaptionOf(QObject* object, const QString& caption) {
  if (auto* action = qobject_cast<QAction*>(object))
    action->setText(caption);
  else if (auto* menu = qobject_cast<QMenu*>(object))
    menu->setTitle(caption);
  else if (auto* box = qobject_cast<QGroupBox*>(object))
    box->setTitle(caption);
  else if (auto* link = qobject_cast<QPushButton*>(object)) {
    // A task link too long for the pane is shortened; its hint holds the whole caption.
    link->setToolTip(caption);
    link->setText(link->fontMetrics().elidedText(caption, Qt::ElideRight, kTaskLinkTextWidth));
  } else if (auto* button = qobject_cast<QAbstractButton*>(object))
    button->setText(caption);
}

// A menu is switched through its menu action, so its entry in the parent menu or bar greys out. A
// null object, as findChild gives for an unknown name, matches no case and is ignored.
void setEnabledOf(QObject* object, bool enabled) {
  if (auto* action = qobject_cast<QAction*>(object))
    action->setEnabled(enabled);
  else if (auto* menu = qobject_cast<QMenu*>(object))
    menu->menuAction()->setEnabled(enabled);
  else if (auto* widget = qobject_cast<QWidget*>(object))
    widget->setEnabled(enabled);
}

QIcon iconForFile(const QString& path) {
  // Looked up once per type: a large project lists many thousand files.
  static QHash<QString, QIcon> cache;
  static QMimeDatabase mimeTypes;
  // Matches on the file name's extension only, so nothing is read from disk and a path that does
  // not exist still gets an icon.
  QMimeType type = mimeTypes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
  auto found = cache.find(type.name());
  if (found != cache.end()) return *found;
  // Tries the type's own theme icon, then its generic one, and the platform's plain file icon
  // last; whatever is found is cached under the type name.
  QIcon icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  if (icon.isNull()) icon = QFileIconProvider().icon(QFileIconProvider::File);
  cache.insert(type.name(), icon);
  return icon;
}

// The stored file of a downloaded address, relative to the project's folder: a folder
// address and a last segment without "." name the folder's "autoname.htm".
QString storedPathOf(const std::string& address) {
  if (address.empty()) return {};
  std::string local = model::ToLocalPath(address, false);
  std::size_t slash = local.rfind('/');
  // Traced on local paths: "site/dir/" gives "site/dir/autoname.htm", "site/dir/page.html" stays
  // as it is, and "site/dir/page" becomes "site/dir/page/autoname.htm". A dot counts only after
  // the last slash, so "site.org/page" is still treated as a folder.
  if (!local.empty() && local.back() == '/') return QString::fromStdString(local + "autoname.htm");
  if (slash != std::string::npos && local.find('.', slash + 1) != std::string::npos) return QString::fromStdString(local);
  return QString::fromStdString(local + "/autoname.htm");
}

// Task links are flat push buttons styled as hyperlinks: left-aligned, underlined on hover, greyed
// when disabled. Their text is set later by setCaptionOf.
QPushButton* makeTaskLink(const char* name, QWidget* parent) {
  auto* link = new QPushButton(parent);
  link->setObjectName(name);
  link->setFlat(true);
  link->setCursor(Qt::PointingHandCursor);
  link->setStyleSheet("QPushButton { text-align: left; padding: 2px 4px; color: palette(link); }"
                      "QPushButton:hover { text-decoration: underline; }"
                      "QPushButton:disabled { color: palette(mid); }");
  return link;
}

}  // namespace

// Every widget is built before anything looks controls up by name, since the disabling, the
// command connections and applyLanguage all rely on findChild.
MainWindow::MainWindow(ProgramContext& context, CrawlRunnerFactory crawlFactory, QWidget* parent)
    : QMainWindow(parent), m_context(context), m_ui(std::make_unique<QtUserInterface>(*this)) {
  setObjectName("TForm1");
  setWindowTitle(kProgramTitle);
  setMinimumSize(780, 560);
  resize(772, 512);

  buildToolBar();
  buildMenus();

  setCentralWidget(buildCentralArea());
  buildStatusBar();

  // Runs after the toolbar, menus and task pane exist. setProjectCommandsEnabled then greys the
  // project commands until a project is open.
  for (const char* name : kNotYetAvailable) setEnabledOf(findChild<QObject*>(name), false);
  setProjectCommandsEnabled(false);
  connectProjectCommands();

  // The last project folder is the starting folder of the open and delete dialogs.
  m_project.lastFolder = m_context.settings.readText(settings::kPathToProjects);
  m_work = new BackgroundWork(this);
  // The scheduler starts and stops runs through the same startCrawl and stopCrawl as the buttons,
  // so their guards apply to scheduled runs too.
  m_scheduler = std::make_unique<WindowScheduler>(
      *m_ui, m_context.text(), [this] { startCrawl(false); }, [this] { stopCrawl(); }, this);
  m_connection = settings::loadConnectionSettings(m_context.settings);
  connectConnectionCommands();
  // The connection settings are loaded first because crawlEnvironment hands the crawl a pointer to
  // m_connection. Without a factory m_crawl stays empty, and start, stop and the tick then do
  // nothing.
  if (crawlFactory) m_crawl = crawlFactory(crawlEnvironment());
  // Message boxes the interface shows get extra buttons from addCompletionButtons, which receives
  // the message text.
  m_ui->setMessageBoxExtras([this](QMessageBox& box, const std::string& message) { addCompletionButtons(box, message); });
  m_ui->setTickHandler([this] { onTick(); });
  // The crawl also changes state outside the tick (a collection posted by a finished
  // worker, a completion whose message is open): the commands follow at once.
  m_ui->setStateChangeHandler([this] { refreshCommandStates(); });

  // Captions are applied only now, after all captioned controls exist; status panel 1 then shows
  // the ready text.
  applyLanguage("form_main");
  setStatusPanelText(1, text(texts::kReady));
  m_pages->setCurrentIndex(0);
  refreshCommandStates();
}

QWidget* MainWindow::buildCentralArea() {
  // The task pane at the left, the crawl and browser tabs beside it.
  auto* central = new QWidget(this);
  auto* layout = new QHBoxLayout(central);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(2);
  m_taskPane = new QWidget(central);
  m_taskPane->setObjectName("XPPageControl2");
  m_taskPane->setFixedWidth(kTaskPaneWidth);
  buildTaskPane(m_taskPane);
  m_pages = new QTabWidget(central);
  m_pages->setObjectName("XPPageControl1");
  m_pages->addTab(buildCrawlTab(), QString::fromUtf8("Закачка"));
  // The browser tab gets the same caption rule as applyLanguage, with an empty table text falling
  // back to the design caption. It reads the project folder on demand, so it follows later project
  // changes.
  m_browser = new BrowserTab([this](int entry, const QString& design) {
    QString fromTable = text(entry);
    return fromTable.isEmpty() ? design : fromTable;
  }, [this] { return QString::fromStdString(m_project.projectFolder); }, m_pages);
  m_pages->addTab(m_browser, QString::fromUtf8("Браузер"));
  // The pane keeps its fixed width so elided link texts fit, and the tab widget takes the
  // remaining width through stretch factor 1.
  layout->addWidget(m_taskPane);
  layout->addWidget(m_pages, 1);
  return central;
}

crawl::CrawlEnvironment MainWindow::crawlEnvironment() {
  // What the crawl reaches of the window: the open project and queue, the
  // program's settings, the scheduler's hooks and the dial-up log-in prompt.
  crawl::CrawlEnvironment environment{
      .project = m_project,
      .queue = m_queue,
      .ui = *m_ui,
      .programSettings = m_context.settings,
      .paths = m_context.paths,
      .language = m_context.language,
      .protector = m_context.protector,
      .reopenProject = [this] { return openProject(QString::fromStdString(m_project.projectPath)); },
      .schedulerStopHook = [this](bool restart) { m_scheduler->stopHook(restart); },
      .schedulerCompletionHook = [this] { return m_scheduler->completionHook(); },
  };
  // These fields point into the window, and reopenProject goes through openProject with the
  // current project path, so the crawl must end before the window's members do; the destructor
  // resets m_crawl for that reason.
  environment.connection = &m_connection;
  environment.dialler = m_context.dialler.get();
  environment.askLogIn = [this](const std::string& entry, const std::string& userName) {
    return askDialLogIn(entry, userName);
  };
  return environment;
}

MainWindow::~MainWindow() {
  // Work still running uses the queue and the project: it ends before they go.
  delete m_work;
  m_work = nullptr;
  // With the timer off, no further tick reaches onTick while the window is torn down.
  m_ui->setDispatcherTimer(false);
  m_crawl.reset();  // stops the workers before the queue and the project go
}

// --- building ---------------------------------------------------------------------------

void MainWindow::buildToolBar() {
  auto* bar = new QToolBar(this);
  bar->setObjectName("XPToolBar2");
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Icons from the desktop's theme, the style's own where the theme has none; buttons at
  // least the design width and as wide as their caption needs in every language.
  auto add = [&](const char* name, const char* themeIcon, QStyle::StandardPixmap icon) {
    auto* button = new QToolButton(bar);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(themeIcon, style()->standardIcon(icon)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMinimumWidth(kToolButtonWidth);
    bar->addWidget(button);
    return button;
  };
  // Start and stop are kept as members because refreshCommandStates enables them directly; the
  // other buttons are reached by name.
  m_startButton = add("statictext1", "media-playback-start", QStyle::SP_MediaPlay);
  m_stopButton = add("statictext2", "media-playback-stop", QStyle::SP_MediaStop);
  bar->addSeparator();
  add("ToolButton17", "preferences-system", QStyle::SP_FileDialogDetailedView);
  add("ToolButton13", "network-wired", QStyle::SP_DriveNetIcon);
  bar->addSeparator();
  QToolButton* help = add("ToolButton18", "help-contents", QStyle::SP_DialogHelpButton);
  auto* helpMenu = new QMenu(help);
  // The help menu's items get names only. Their captions arrive in applyCaptions, and
  // kNotYetAvailable keeps them disabled.
  for (const char* name : {"N5", "N6", "N7"}) helpMenu->addAction(QString())->setObjectName(name);
  help->setMenu(helpMenu);
  // MenuButtonPopup splits the button: the arrow opens the menu and the main part clicks.
  help->setPopupMode(QToolButton::MenuButtonPopup);
  bar->addSeparator();
  QToolButton* exit = add("ToolButton11", "application-exit", QStyle::SP_DialogCloseButton);
  addToolBar(Qt::TopToolBarArea, bar);

  connect(m_startButton, &QToolButton::clicked, this, [this] { startCrawl(false); });
  connect(m_stopButton, &QToolButton::clicked, this, [this] { stopCrawl(); });
  // Exit goes through close(), so closeEvent and its scheduler check still run.
  connect(exit, &QToolButton::clicked, this, &QWidget::close);
}

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  // Menus and items are created with empty texts and a name; applyCaptions fills them in by name.
  // Items not connected here do nothing when chosen.
  auto menu = [&](QMenu* parent, const char* name) {
    QMenu* m = parent ? parent->addMenu(QString()) : bar->addMenu(QString());
    m->setObjectName(name);
    return m;
  };
  auto item = [&](QMenu* parent, const char* name) {
    QAction* a = parent->addAction(QString());
    a->setObjectName(name);
    return a;
  };

  QMenu* control = menu(nullptr, "N41");
  connect(item(control, "N42"), &QAction::triggered, this, [this] { startCrawl(false); });
  // N51 starts a run through startRetryingFailed instead of start.
  connect(item(control, "N51"), &QAction::triggered, this, [this] { startCrawl(true); });
  connect(item(control, "N43"), &QAction::triggered, this, [this] { stopCrawl(); });
  control->addSeparator();
  item(control, "N46");
  item(control, "N47")->setShortcut(Qt::Key_F6);
  control->addSeparator();
  // N53 has no kCaptions entry: its text depends on whether the task pane is hidden, and
  // applyCaptions and toggleTaskPane set it.
  connect(item(control, "N53"), &QAction::triggered, this, [this] { toggleTaskPane(); });
  control->addSeparator();
  connect(item(control, "N49"), &QAction::triggered, this, &QWidget::close);

  QMenu* projectMenu = menu(nullptr, "N2");
  QMenu* create = menu(projectMenu, "N1");
  item(create, "N14")->setShortcut(Qt::Key_F2);
  item(create, "N15")->setShortcut(Qt::Key_F3);
  item(create, "N16");
  QAction* open = item(projectMenu, "N22");
  open->setShortcut(Qt::Key_F4);
  // With no path given, openProject asks for one in a file dialog.
  connect(open, &QAction::triggered, this, [this] { openProject(); });
  connect(item(projectMenu, "N28"), &QAction::triggered, this, [this] { saveProject(); });
  connect(item(projectMenu, "N29"), &QAction::triggered, this, [this] { deleteProject(); });
  item(projectMenu, "N30");
  item(projectMenu, "N31")->setShortcut(Qt::Key_F5);
  item(projectMenu, "N32")->setShortcut(Qt::Key_F7);

  QMenu* tools = menu(nullptr, "N4");
  item(tools, "CHM1");
  item(tools, "ZIP1");
  item(tools, "N33");
  item(tools, "N34");
  tools->addSeparator();
  item(tools, "N36")->setShortcut(Qt::Key_F9);
  item(tools, "N44");

  QMenu* about = menu(nullptr, "N13");
  item(about, "N37")->setShortcut(Qt::Key_F1);
  item(about, "N38");
  item(about, "N54");
  item(about, "N39");
  item(about, "N50");
}

void MainWindow::buildTaskPane(QWidget* pane) {
  auto* layout = new QVBoxLayout(pane);
  layout->setContentsMargins(2, 4, 0, 0);
  auto panel = [&](const char* name, std::initializer_list<const char*> links) {
    auto* box = new QGroupBox(pane);
    box->setObjectName(name);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(0);
    for (const char* link : links) boxLayout->addWidget(makeTaskLink(link, box));
    layout->addWidget(box);
    return box;
  };
  // XPHoverLabel1 gets a two-line caption built in applyCaptions rather than a kCaptions entry.
  panel("XPTask1", {"XPHoverLabel1", "XPHoverLabel2", "XPHoverLabel15", "XPHoverLabel3", "XPHoverLabel14",
                    "XPHoverLabel11", "XPHoverLabel5", "XPHoverLabel9"});
  panel("XPTask3", {"XPHoverLabel10", "XPHoverLabel12", "XPHoverLabel16", "XPHoverLabel17"});
  layout->addStretch(1);
  // Only open, recent projects and delete are wired here. The project commands among these links
  // are enabled and disabled by name through kProjectCommands.
  connect(findChild<QPushButton*>("XPHoverLabel2"), &QPushButton::clicked, this, [this] { openProject(); });
  connect(findChild<QPushButton*>("XPHoverLabel15"), &QPushButton::clicked, this, [this] { showRecentProjects(); });
  connect(findChild<QPushButton*>("XPHoverLabel14"), &QPushButton::clicked, this, [this] { deleteProject(); });
}

QWidget* MainWindow::buildCrawlTab() {
  auto* tab = new QWidget;
  tab->setObjectName("XPTabSheet1");
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* splitter = new QSplitter(Qt::Vertical, tab);

  // Column 0 holds an icon, column 1 the address with its local path in kLocalPathRole, and column
  // 2 the size. Columns 0 and 2 keep fixed widths while the address column stretches.
  m_files = new QTableWidget(0, 3, splitter);
  m_files->setObjectName("GridView1");
  m_files->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_files->verticalHeader()->hide();
  m_files->verticalHeader()->setDefaultSectionSize(20);
  m_files->setShowGrid(false);
  QHeaderView* fileHeader = m_files->horizontalHeader();
  fileHeader->setMinimumSectionSize(20);
  fileHeader->setSectionResizeMode(0, QHeaderView::Fixed);
  fileHeader->setSectionResizeMode(1, QHeaderView::Stretch);
  fileHeader->setSectionResizeMode(2, QHeaderView::Fixed);
  fileHeader->resizeSection(0, 20);
  fileHeader->resizeSection(2, 100);
  // A double-click opens the stored document of the current row, which the click has just made
  // current.
  connect(m_files, &QTableWidget::cellDoubleClicked, this, [this] { openStoredDocument(m_files->currentRow()); });

  auto* streamPanel = new QGroupBox(splitter);
  streamPanel->setObjectName("XPTask4");
  auto* streamLayout = new QVBoxLayout(streamPanel);
  streamLayout->setContentsMargins(2, 2, 2, 2);
  m_streams = new QTableWidget(0, 4, streamPanel);
  m_streams->setObjectName("GridView2");
  m_streams->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_streams->setSelectionMode(QAbstractItemView::SingleSelection);
  m_streams->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_streams->verticalHeader()->hide();
  m_streams->verticalHeader()->setDefaultSectionSize(18);
  // Column 2 holds a percentage in Qt::UserRole rather than text, and the delegate draws it; this
  // is why ensureStreamRow seeds that role with 0.
  m_streams->setItemDelegateForColumn(2, new StreamProgressDelegate(m_streams));
  const int streamWidths[4] = {100, 250, 80, 130};
  for (int c = 0; c < 4; ++c) m_streams->horizontalHeader()->resizeSection(c, streamWidths[c]);
  m_streams->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  m_streams->setContextMenuPolicy(Qt::CustomContextMenu);
  m_streamMenu = new QMenu(m_streams);
  QAction* abort = m_streamMenu->addAction(QString());
  abort->setObjectName("N3");
  connect(abort, &QAction::triggered, this, [this] { abortStream(m_streams->currentRow()); });
  // The row under the cursor is selected before the menu opens, so abortStream, which reads
  // currentRow, acts on the row that was right-clicked. A click below the last row opens no menu.
  connect(m_streams, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    int row = m_streams->rowAt(at.y());
    if (row < 0) return;
    m_streams->selectRow(row);
    m_streamMenu->exec(m_streams->viewport()->mapToGlobal(at));
  });
  connect(m_streams, &QTableWidget::cellDoubleClicked, this, [this] { openStoredDocument(m_files->currentRow()); });
  streamLayout->addWidget(m_streams);

  splitter->addWidget(m_files);
  splitter->addWidget(streamPanel);
  // When the splitter shares space, the files table gets three fifths of the height and the stream
  // panel two fifths.
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  layout->addWidget(splitter);
  return tab;
}

void MainWindow::buildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("XPStatusBar1");
  bar->setSizeGripEnabled(true);
  // Panel 1 sits at the left and stretches. The others are permanent widgets on the right, with
  // minimum widths from kPanelWidths.
  for (int i = 0; i < kStatusPanels; ++i) {
    auto* panel = new QLabel(bar);
    panel->setObjectName(QString("XPStatusBar1Panel%1").arg(i + 1));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    if (i == 0) {
      panel->setMinimumWidth(100);
      bar->addWidget(panel, 1);  // panel 1 takes what the others leave
    } else {
      panel->setAlignment(Qt::AlignCenter);
      panel->setMinimumWidth(kPanelWidths[i]);  // grows when a text needs more
      bar->addPermanentWidget(panel);
    }
    m_panels[i] = panel;
    // The progress bar is added right after panel 2 with the same width, hidden until
    // setStatusProgress swaps the two.
    if (i == 1) {
      m_progress = new QProgressBar(bar);
      m_progress->setObjectName("XPStatusBar1Progress");
      m_progress->setFixedWidth(kPanelWidths[1]);
      m_progress->setRange(0, 100);
      m_progress->setTextVisible(false);
      m_progress->hide();
      bar->addPermanentWidget(m_progress);
    }
  }
}

// --- captions ---------------------------------------------------------------------------

QString MainWindow::text(int entry) const {
  // Gives an entry of section 1 as display text for the current language; the TextId overload does
  // the same for named texts.
  return displayText(m_context.language.entry(kLanguageSectionMain, entry), m_context.languageName);
}

QString MainWindow::text(TextId id) const { return displayText(m_context.language.entry(id), m_context.languageName); }

QAction* MainWindow::action(const char* name) const { return findChild<QAction*>(name); }

// Applies one caption function to every captioned control. The function gets the entry number and
// the design caption and chooses which to use.
void MainWindow::applyCaptions(const std::function<QString(int entry, const QString& design)>& caption) {
  for (const Caption& c : kCaptions)
    if (QObject* object = findChild<QObject*>(c.name)) setCaptionOf(object, caption(c.entry, QString::fromUtf8(c.design)));
  // XPHoverLabel1 is built from entries 4 and 5 on two lines. It is set directly, so it is not
  // elided.
  findChild<QPushButton*>("XPHoverLabel1")
      ->setText(caption(4, QString::fromUtf8("Создать новый ")) + "\n" + caption(5, QString::fromUtf8("проект...")));
  action("N53")->setText(m_taskPaneHidden ? caption(225, QString::fromUtf8("Показать вспомогательную панель"))
                                          : caption(216, QString::fromUtf8("Скрыть вспомогательную панель")));
  m_pages->setTabText(0, caption(180, QString::fromUtf8("Закачка")));
  m_pages->setTabText(1, caption(181, QString::fromUtf8("Браузер")));
  findChild<QGroupBox*>("XPTask4")->setTitle("      " + caption(182, QString::fromUtf8("Потоки закачки")));
  const char* streamDesign[4] = {"Поток", "Адрес", "Прогресс", "Состояние"};
  QStringList streamHeaders;
  // Stream column headers use four consecutive entries, 183 to 186, in column order.
  for (int c = 0; c < 4; ++c) streamHeaders << caption(183 + c, QString::fromUtf8(streamDesign[c]));
  m_streams->setHorizontalHeaderLabels(streamHeaders);
  m_files->setHorizontalHeaderLabels(
      {QString(), caption(118, QString::fromUtf8("Адрес")), caption(119, QString::fromUtf8("Размер"))});
}

void MainWindow::applyLanguage(const std::string& windowSection) {
  // Only the main window's section is handled; any other section name is ignored.
  if (windowSection != "form_main") return;
  applyCaptions([this](int entry, const QString& design) {
    QString fromTable = text(entry);
    return fromTable.isEmpty() ? design : fromTable;
  });
  // The browser tab relabels itself. The recent projects list then gets texts for its absent slots
  // in the current language, and the result of that is ignored.
  m_browser->applyLanguage();
  (void)settings::RecentProjects(m_context.settings).translateAbsentTexts(m_context.languageName);
}

// --- what the core shows ----------------------------------------------------------------

void MainWindow::setStatusPanelText(int panel, const QString& text) {
  // Panels are numbered from 1. A number outside 1..kStatusPanels is ignored, and statusPanelText
  // returns an empty string for it.
  if (panel >= 1 && panel <= kStatusPanels) m_panels[panel - 1]->setText(text);
}

QString MainWindow::statusPanelText(int panel) const {
  return panel >= 1 && panel <= kStatusPanels ? m_panels[panel - 1]->text() : QString();
}

// A negative percent ends the progress display and shows panel 2 again. Any other value hides
// panel 2 and shows the bar, clamped so 130 shows as 100.
void MainWindow::setStatusProgress(int percent) {
  if (percent < 0) {
    m_progress->hide();
    m_panels[1]->show();
    return;
  }
  m_panels[1]->hide();
  m_progress->show();
  m_progress->setValue(std::clamp(percent, 0, 100));
}

// Appends rows until the slot exists, so rows stay numbered from 0 without gaps. With no rows,
// slot 2 adds rows 0, 1 and 2, captioned with the stream text and 1, 2 and 3. A slot already
// present adds nothing.
void MainWindow::ensureStreamRow(int slot) {
  while (m_streams->rowCount() <= slot) {
    int row = m_streams->rowCount();
    m_streams->insertRow(row);
    m_streams->setItem(row, 0, new QTableWidgetItem(text(texts::kStream) + " " + QString::number(row + 1) + ":"));
    m_streams->setItem(row, 1, new QTableWidgetItem);
    auto* progress = new QTableWidgetItem;
    progress->setData(Qt::UserRole, 0);
    m_streams->setItem(row, 2, progress);
    auto* state = new QTableWidgetItem;
    state->setTextAlignment(Qt::AlignCenter);
    m_streams->setItem(row, 3, state);
  }
}

// Rebuilds the stream rows from scratch: three captions give rows 0 to 2, and more than
// kMaxStreams captions are cut to kMaxStreams rows. An empty list leaves the table empty.
void MainWindow::setStreamRowCaptions(const QStringList& captions) {
  m_streams->setRowCount(0);
  if (captions.isEmpty()) return;
  ensureStreamRow(std::min(static_cast<int>(captions.size()), kMaxStreams) - 1);
  for (int row = 0; row < m_streams->rowCount(); ++row) m_streams->item(row, 0)->setText(captions.at(row));
}

void MainWindow::setStreamCellText(int slot, StreamColumn column, const QString& text) {
  // Slots outside 0..kMaxStreams-1 are dropped before any row is created.
  if (slot < 0 || slot >= kMaxStreams) return;
  ensureStreamRow(slot);
  switch (column) {
    case StreamColumn::Address: m_streams->item(slot, 1)->setText(text); break;
    // Progress arrives as text and is stored as a number for the delegate; a text that is not a
    // number gives 0.
    case StreamColumn::Progress: m_streams->item(slot, 2)->setData(Qt::UserRole, text.toInt()); break;
    case StreamColumn::State: m_streams->item(slot, 3)->setText(text); break;
  }
}

void MainWindow::setStreamProgressValue(int slot, int percent) {
  if (slot < 0 || slot >= kMaxStreams) return;
  ensureStreamRow(slot);
  m_streams->item(slot, 2)->setData(Qt::UserRole, std::clamp(percent, 0, 100));
}

void MainWindow::addDownloadedFileRow(const QString& address, const QString& localPath, qint64 size) {
  int row = m_files->rowCount();
  m_files->insertRow(row);
  // The icon comes from the local path, or from the address when no local path is known.
  auto* icon = new QTableWidgetItem(iconForFile(localPath.isEmpty() ? address : localPath), QString());
  auto* addressItem = new QTableWidgetItem(address);
  addressItem->setData(kLocalPathRole, localPath);
  auto* sizeItem = new QTableWidgetItem(QString::number(size));
  sizeItem->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_files->setItem(row, 0, icon);
  m_files->setItem(row, 1, addressItem);
  m_files->setItem(row, 2, sizeItem);
}

void MainWindow::clearDownloadedFileRows() { m_files->setRowCount(0); }

// --- commands ---------------------------------------------------------------------------

bool MainWindow::crawlRunning() const { return m_crawl && m_crawl->state().running; }

// Start is enabled only with a crawl, an open project and the engine's consent, and stop follows
// the same rule. Without a crawl a default EngineState is used and both stay off. The project
// commands depend only on whether a project is open.
void MainWindow::refreshCommandStates() {
  bool open = m_project.projectState != project::ProjectState::Closed;
  crawl::EngineState state;
  if (m_crawl) state = m_crawl->state();
  bool start = m_crawl && open && state.startAllowed;
  bool stop = m_crawl && open && state.stopAllowed;
  m_startButton->setEnabled(start);
  action("N42")->setEnabled(start);
  action("N51")->setEnabled(start);
  m_stopButton->setEnabled(stop);
  action("N43")->setEnabled(stop);
  setProjectCommandsEnabled(open);
}

void MainWindow::setProjectCommandsEnabled(bool enabled) {
  for (const char* name : kProjectCommands) setEnabledOf(findChild<QObject*>(name), enabled);
}

// Returns true only when the project opened. A running crawl refuses the command with a warning.
bool MainWindow::openProject(const QString& namedPath) {
  if (crawlRunning()) {
    m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kThisIsNotAvailableWhileA),
                      MessageButtons::Ok);
    return false;
  }
  QString path = namedPath;
  if (path.isEmpty()) {
    path = QFileDialog::getOpenFileName(this, text(texts::kOpenProject), QString::fromStdString(m_project.lastFolder),
                                        text(texts::kKorvexProjects) + " (*.kxp)");
    if (path.isEmpty()) return false;
  }
  std::string corePath = coreText(path);
  // A project that another process (a run of korvex-cli, another window) holds is left
  // to it; the project open so far stays open.
  project::ProjectLock newLock;
  // A new lock is taken only when none is held or the held one is for a different path. Reopening
  // the project that is already locked keeps the current lock, and newLock stays empty.
  if (!m_projectLock.held() || m_projectLock.projectPath() != corePath) {
    auto lock = project::ProjectLock::take(corePath, m_context.text());
    if (!lock) {
      m_ui->showMessage(MessageKind::Warning, lock.error().describe(), MessageButtons::Ok);
      return false;
    }
    newLock = std::move(*lock);
  }
  (void)settings::RecentProjects(m_context.settings).putInFront(corePath);
  const std::string previousPath = m_project.projectPath;
  // The path is set before OpenProject reads m_project. It is restored below when the open fails
  // while a project is still open.
  m_project.projectPath = corePath;

  project::OpenProjectHooks hooks = project::mirrorOpenHooks(corePath);
  // Resetting the run state during the open clears the stream rows.
  hooks.resetRunState = [this] { m_streams->setRowCount(0); };
  auto opened = project::OpenProject(m_project, m_queue, *m_ui, m_context.protector, m_context.text(), kProgramTitle, hooks);
  if (opened) {
    // Only on success does a newly taken lock replace the old one; reopening the same path keeps
    // the lock already held.
    if (newLock.held()) m_projectLock = std::move(newLock);
    m_scheduler->projectOpened(corePath);
  } else if (m_project.projectState != project::ProjectState::Closed) {
    // A file that could not be read at all leaves the project before open, with its own
    // path and lock: its state must not be saved beside the file that failed.
    m_project.projectPath = previousPath;
  } else {
    // The open failed and left no project open, so no lock is kept.
    m_projectLock.release();
  }
  refreshCommandStates();
  if (!opened) return false;
  // The browser's home page is cleared, then set to the project's start page only when that stored
  // file is found showable inside the project folder.
  m_browser->setHomePage({});
  QString startPage = storedPathOf(m_project.startUrl);
  if (!startPage.isEmpty() && checkStoredDocument(QString::fromStdString(m_project.projectFolder),
                                                  QString::fromStdString(m_project.projectFolder) + "/" + startPage)
                                      .check == StoredDocumentCheck::Showable)
    m_browser->setHomePage(QUrl::fromLocalFile(QString::fromStdString(m_project.projectFolder) + "/" + startPage));
  // The crawl tab comes to the front, unless the start page then shows in the browser tab.
  m_pages->setCurrentIndex(0);
  // The open's result decides whether the start page is shown; showStoredDocument may then bring
  // the browser tab forward.
  if (opened->showStartPage)
    showStoredDocument(QString::fromStdString(opened->startPageFolder + "/" + opened->startPageFile));
  return true;
}

void MainWindow::showRecentProjects() {
  if (crawlRunning()) {
    m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kThisIsNotAvailableWhileA),
                      MessageButtons::Ok);
    return;
  }
  settings::RecentProjects recent(m_context.settings);
  // When menuItems gives false, the command ends without showing a menu.
  if (!recent.menuItems(m_context.languageName)) return;
  auto slotValues = recent.readSlots();
  QMenu menu(this);
  menu.setObjectName("recentProjectsMenu");
  QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
  // Slots without a project are not offered: a fresh start would otherwise list five
  // "absent" rows. With none at all, one disabled row says so.
  for (int slot = 1; slot <= settings::kRecentProjectSlots; ++slot) {
    const std::string& value = slotValues[slot - 1];
    // A slot holding a single space counts as empty, like one holding the absent text.
    if (value == " " || settings::isAbsentProjectText(value)) continue;
    QAction* item = menu.addAction(icon, displayText(value, m_context.languageName));
    // The slot number rides on the action, so openRecentProject reads the path again at the moment
    // of choosing.
    item->setData(slot);
  }
  if (menu.isEmpty())
    menu.addAction(displayText(settings::absentProjectText(m_context.languageName), m_context.languageName))->setEnabled(false);
  auto* link = findChild<QPushButton*>("XPHoverLabel15");
  // The menu opens at the link's top right corner and blocks until a choice or dismissal.
  // Dismissal gives null, and nothing opens.
  QAction* chosen = menu.exec(link->mapToGlobal(QPoint(link->width(), 0)));
  if (chosen) openRecentProject(chosen->data().toInt());
}

void MainWindow::openRecentProject(int slot) {
  // Slots are numbered from 1 to kRecentProjectSlots. Other numbers are ignored, as are slots
  // already marked absent.
  if (slot < 1 || slot > settings::kRecentProjectSlots) return;
  settings::RecentProjects recent(m_context.settings);
  std::string value = recent.readSlots()[slot - 1];
  if (settings::isAbsentProjectText(value)) return;
  // An existing file opens through openProject with all its checks. A missing one is marked absent
  // in its slot, so later menus skip it, and an error is shown.
  if (fileExists(value)) {
    openProject(QString::fromStdString(value));
    return;
  }
  (void)recent.markAbsent(slot, m_context.languageName);
  m_ui->showMessage(MessageKind::Error, m_context.language.entry(texts::kTheProjectFileWasNotFound),
                    MessageButtons::Ok);
}

void MainWindow::deleteProject(const QString& namedPath) {
  const auto& language = m_context.language;
  if (crawlRunning()) {
    m_ui->showMessage(MessageKind::Warning, language.entry(texts::kAProjectCannotBeDeletedWhile), MessageButtons::Ok);
    return;
  }
  QString path = namedPath;
  if (path.isEmpty()) {
    path = QFileDialog::getOpenFileName(this, text(texts::kChooseTheProjectToDelete),
                                        QString::fromStdString(m_project.lastFolder),
                                        text(texts::kKorvexProjects) + " (*.kxp)");
    if (path.isEmpty()) return;
  }
  std::string corePath = coreText(path);
  // A known-links project has no mirror folder of its own: its question does not speak
  // of downloaded files being deleted.
  auto knownLinks = project::isKnownLinksProjectFile(corePath);
  // A file whose kind cannot be determined stops the delete and shows the reason.
  if (!knownLinks) {
    m_ui->showMessage(MessageKind::Error, knownLinks.error().describe(), MessageButtons::Ok);
    return;
  }
  // Entry 240 of section 1 ends the question for a known-links project and entry 98 for any other.
  // The project path sits between the lead text and that ending.
  const int questionTail = *knownLinks ? 240 : 98;
  if (m_ui->showMessage(
          MessageKind::Confirmation,
          language.entry(texts::kTheProject) + corePath + language.entry(kLanguageSectionMain, questionTail),
          MessageButtons::YesNo) != MessageAnswer::Yes)
    return;
  // Panel 1 shows the deleting text only while deleteProject runs, then gets its previous text
  // back whether or not the delete succeeded.
  QString previous = statusPanelText(1);
  setStatusPanelText(1, text(texts::kDeletingTheProjectFolder));
  auto deleted = project::deleteProject(corePath);
  setStatusPanelText(1, previous);
  if (!deleted) {
    m_ui->showMessage(MessageKind::Error, deleted.error().describe(), MessageButtons::Ok);
    return;
  }
  std::string report = language.entry(texts::kTheProject) + corePath + language.entry(texts::kHasBeenDeleted);
  // When the folder is shared, the report names the kept folder and the project that shares it.
  if (!deleted->keptFolder.empty())
    report += "\n\n" + deleted->keptFolder + "\n" + language.entry(texts::kThisFolderWasKeptBecauseAnother) +
              deleted->sharingProject;
  m_ui->showMessage(MessageKind::Information, report, MessageButtons::Ok);
  setStatusPanelText(1, text(texts::kReady));
  // Deleting the open project closes it; the path comparison ignores case. With no project open,
  // nothing is closed.
  if (!m_project.projectPath.empty() && path.compare(QString::fromStdString(m_project.projectPath), Qt::CaseInsensitive) == 0)
    closeProject();
}

// Returns the window to its no-project state. Commands are refreshed last, so they see the Closed
// state and the reset queue.
void MainWindow::closeProject() {
  clearDownloadedFileRows();
  m_streams->setRowCount(0);
  setWindowTitle(kProgramTitle);
  m_project.projectPath.clear();
  m_projectLock.release();
  m_project.projectState = project::ProjectState::Closed;
  m_project.startUrl.clear();
  m_scheduler->projectClosed();
  m_browser->setHomePage({});
  // Panel 1 keeps its text; panels 2 onwards are emptied.
  for (int panel = 2; panel <= kStatusPanels; ++panel) setStatusPanelText(panel, QString());
  m_queue.reset();
  refreshCommandStates();
}

void MainWindow::saveProject() {
  // Saving needs an open project. The saving itself is left to the crawl, so without a crawl
  // nothing is written.
  if (m_project.projectState == project::ProjectState::Closed) {
    m_ui->showMessage(MessageKind::Warning, m_context.language.entry(texts::kThereIsNoOpenProjectTo),
                      MessageButtons::Ok);
    return;
  }
  if (m_crawl) m_crawl->saveState();
}

void MainWindow::startCrawl(bool retryFailed) {
  // Archives, re-encoding and localisation read and rewrite the mirror: a run waits for them.
  if (refusedWhileWorking()) return;
  // A start is ignored without a crawl or an open project, or when the engine does not allow it.
  // These match the conditions refreshCommandStates uses to enable the start commands.
  if (!m_crawl || m_project.projectState == project::ProjectState::Closed || !m_crawl->state().startAllowed) return;
  Status started = retryFailed ? m_crawl->startRetryingFailed() : m_crawl->start();
  (void)started;  // a refused start has shown its reason
  refreshCommandStates();
}

void MainWindow::stopCrawl() {
  // Stopping happens only when the engine allows it. Commands are refreshed at once rather than on
  // the next tick.
  if (!m_crawl || !m_crawl->state().stopAllowed) return;
  m_crawl->stop();
  refreshCommandStates();
}

void MainWindow::abortStream(int row) {
  // The row index is passed on as the stream slot; rows outside the table are ignored.
  if (!m_crawl || row < 0 || row >= m_streams->rowCount()) return;
  m_crawl->abortStream(row);
}

void MainWindow::onTick() {
  if (!m_crawl) return;
  m_crawl->tick();
  refreshCommandStates();
  bool running = crawlRunning();
  // crawlEnded is emitted once, on the tick where the run goes from running to not running. Ticks
  // seeing true then false emit it; a further false does not.
  if (m_crawlWasRunning && !running) emit crawlEnded();
  m_crawlWasRunning = running;
}

void MainWindow::toggleTaskPane() {
  m_taskPaneHidden = !m_taskPaneHidden;
  m_taskPane->setVisible(!m_taskPaneHidden);
  // The text swaps between entry 225 while the pane is hidden and entry 216 while it is shown.
  action("N53")->setText(text(m_taskPaneHidden ? 225 : 216));
}

void MainWindow::openStoredDocument(int row) {
  // An empty table or a row outside it, such as -1 when no row is current, opens nothing.
  if (m_files->rowCount() == 0 || row < 0 || row >= m_files->rowCount()) return;
  // The address text maps through storedPathOf to a path relative to the project folder.
  showStoredDocument(storedPathOf(coreText(m_files->item(row, 1)->text())));
}

// Returns true when the document was shown in the browser tab; otherwise it returns the result of
// handing the file to the desktop.
bool MainWindow::showStoredDocument(const QString& relativePath) {
  QString folder = QString::fromStdString(m_project.projectFolder);
  StoredDocument document = checkStoredDocument(folder, folder + "/" + relativePath);
  // Each refusal shows its own warning with the checked path and returns false. Only Showable
  // continues.
  switch (document.check) {
    case StoredDocumentCheck::Showable: break;
    case StoredDocumentCheck::Missing:
      m_ui->showMessage(MessageKind::Warning, coreText(text(texts::kTheStoredDocumentDoesNotExist) + document.path), MessageButtons::Ok);
      return false;
    case StoredDocumentCheck::OutsideProject:
      m_ui->showMessage(MessageKind::Warning, coreText(text(texts::kThisFileLiesOutsideTheProjects) + document.path), MessageButtons::Ok);
      return false;
    case StoredDocumentCheck::Executable:
      m_ui->showMessage(MessageKind::Warning, coreText(text(texts::kAStoredDocumentThatIsA) + document.path), MessageButtons::Ok);
      return false;
  }
  QUrl page = QUrl::fromLocalFile(document.path);
  // The internal browser is used when the setting asks for it and the tab can render pages;
  // otherwise the desktop's default handler opens the file.
  if (m_context.settings.readFlag(settings::kViewIntBrowser) && m_browser->rendersPages()) {
    m_browser->openPage(page);
    m_pages->setCurrentWidget(m_browser);
    return true;
  }
  return QDesktopServices::openUrl(page);
}

void MainWindow::handleCommandLine(const QStringList& arguments) {
  // Argument 0 is the program. Only argument 1 is looked at, and it is taken as a project when it
  // contains .kxp anywhere. A relative path is made absolute against the working directory.
  if (arguments.size() < 2) return;
  const QString& first = arguments.at(1);
  if (first.contains(".kxp")) openProject(QFileInfo(first).absoluteFilePath());
}

void MainWindow::placeWindow() {
  settings::ProgramSettings& settings = m_context.settings;
  // With saved placement, the stored size is applied before the position, and 772 by 512 is used
  // when no size is stored.
  if (settings.readFlag(settings::kSavePositionAndSize)) {
    int left = static_cast<int>(settings.readNumber(settings::kFormLeft));
    int top = static_cast<int>(settings.readNumber(settings::kFormTop));
    int width = static_cast<int>(settings.readNumber(settings::kFormWidth, settings::kParam, 772));
    int height = static_cast<int>(settings.readNumber(settings::kFormHeight, settings::kParam, 512));
    resize(width, height);
    move(left, top);
  } else if (QScreen* display = screen()) {
    QRect area = display->availableGeometry();
    move(area.width() / 2 - width() / 2, area.height() / 2 - height() / 2);
  }
  // The stay-on-top setting applies in both cases.
  setTopmost(settings.readFlag(settings::kFormStayOnTop) ? kTopmost : kNotTopmost);
}

bool MainWindow::topmost() const { return windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

void MainWindow::setTopmost(Topmost mode) {
  // kToTop only raises a window that is visible and changes no flag.
  if (mode == kToTop) {
    if (isVisible()) raise();
    return;
  }
  bool wanted = mode == kTopmost;
  // Changing the flag re-creates the native window: only when it changes, and keeping
  // the place, the size and the activation as they are.
  if (topmost() == wanted) return;
  QRect place = geometry();
  bool visible = isVisible();
  m_changingTopmost = true;  // the resizes of the re-creation are not the user's
  setWindowFlag(Qt::WindowStaysOnTopHint, wanted);
  // Changing the flag hides the window, so the old geometry is put back and a visible window is
  // shown again without taking focus.
  setGeometry(place);
  if (visible) {
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  m_changingTopmost = false;
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (m_changingTopmost) return;
  // m_justRestored is read and cleared in one step, so it excuses only the first resize after it
  // was set.
  bool restored = std::exchange(m_justRestored, false);
  // While a modal dialog is open, a resize does not reapply the topmost flag unless the window was
  // just restored.
  if (!restored && QApplication::activeModalWidget()) return;
  // Each other resize reapplies the stay-on-top setting; setTopmost does nothing when the flag
  // already matches.
  setTopmost(m_context.settings.readFlag(settings::kFormStayOnTop) ? kTopmost : kNotTopmost);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // A scheduled run that has ended, or a Yes to leaving an armed schedule, quits at once.
  switch (m_scheduler->exitCheck()) {
    // KeepOpen cancels the close.
    case scheduler::ExitDecision::KeepOpen: event->ignore(); return;
    case scheduler::ExitDecision::QuitNow:
      // The window's place is not saved; a crawl still running is stopped, so its state is kept.
      if (crawlRunning()) m_crawl->stop();
      m_ui->setDispatcherTimer(false);
      event->accept();
      return;
    case scheduler::ExitDecision::NormalClose: break;
  }
  // A running crawl of an open project is stopped before the timer that drives it is turned off.
  if (m_project.projectState != project::ProjectState::Closed && crawlRunning()) m_crawl->stop();
  m_ui->setDispatcherTimer(false);
  settings::ProgramSettings& settings = m_context.settings;
  // The window's position and size are stored only when the setting asks for it. A failed write
  // does not stop the close.
  if (settings.readFlag(settings::kSavePositionAndSize)) {
    (void)settings.writeTexts({{settings::kFormLeft, settings::kParam, std::to_string(x())},
                               {settings::kFormTop, settings::kParam, std::to_string(y())},
                               {settings::kFormWidth, settings::kParam, std::to_string(width())},
                               {settings::kFormHeight, settings::kParam, std::to_string(height())}});
  }
  event->accept();
}

}  // namespace korvex::shell
