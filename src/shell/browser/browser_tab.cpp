/*
 * Builds the tab's controls once in the constructor, then drives a PageView only through its
 * interface. The tool buttons, the address box and the two drop-down menus call the tab's methods,
 * and the view's signals feed back into the address box, the history and the status line. Every
 * navigation the tab starts itself passes through navigateToAddressBox, which sets
 * m_programNavigation so that the next navigationRequested is not treated as a click. Only links
 * the user follows in the page reach BrowserHistory. Captions come from the language callback by
 * entry number, and applyLanguage re-applies them to controls found by object name.
 */
#include "shell/browser/browser_tab.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/bookmarks_menu.h"
#include "dialogs/browser_bookmarks.h"
#include "shell/browser/page_view.h"

namespace korvex::shell {
namespace {

// The tool buttons in their order on the bar: name, hint entry, design hint, icon-theme
// name and the style's picture where neither the theme nor our icons have one.
struct Button {
  const char* name;
  int hintEntry;
  const char* design;
  const char* themeIcon;
  QStyle::StandardPixmap fallback;
};
// buildToolBar adds these in table order, then puts the address label, the address box and
// ToolButton1 after them. applyLanguage sets the tooltips from hintEntry.
constexpr Button kButtons[] = {
    {"ToolButton2", 226, "Назад", "go-previous", QStyle::SP_ArrowBack},
    {"ToolButton3", 227, "Вперёд", "go-next", QStyle::SP_ArrowForward},
    {"ToolButton4", 228, "Остановить", "process-stop", QStyle::SP_BrowserStop},
    {"ToolButton5", 229, "Обновить", "view-refresh", QStyle::SP_BrowserReload},
    {"ToolButton6", 231, "Домой", "go-home", QStyle::SP_DirHomeIcon},
    {"ToolButton7", 230, "Печать", "document-print", QStyle::SP_FileIcon},
    {"ToolButton8", 232, "Настройки браузера", "preferences-other", QStyle::SP_FileDialogDetailedView},
};

// Menu items: name, caption entry, design caption.
struct Item {
  const char* name;
  int entry;
  const char* design;
};
// applyLanguage captions these actions by object name; MenuItem5 and N11 are the actions of
// submenus.
constexpr Item kItems[] = {
    {"MenuItem5", 193, "Избранное IE"}, {"N8", 194, "Открыть файл"},     {"N9", 195, "Свойства обозревателя"},
    {"N10", 196, "Работать автономно"}, {"N11", 197, "Размер шрифта"},   {"MenuItem3", 198, "Показывать картинки"},
    {"N17", 199, "Самый крупный"},      {"N18", 200, "Крупный"},         {"N19", 201, "Средний"},
    {"N20", 202, "Мелкий"},             {"N21", 203, "Самый мелкий"},
};
// The index into this array is the size given to setTextSize, and it matches the index into
// kTextSizeZoom.
constexpr const char* kTextSizeItems[5] = {"N17", "N18", "N19", "N20", "N21"};
constexpr int kMediumTextSize = 2;

constexpr int kEntryBlocked = 270;
constexpr int kEntryOfflineOn = 271;
constexpr int kEntryNoEngine = 272;
constexpr int kEntryNoHomePage = 276;
constexpr int kEntryPrinted = 277;
constexpr int kEntryNotPrinted = 278;

}  // namespace

// m_bookmarksHome starts at the home folder. setBookmarksHome can change it at any time, because
// fillBookmarks reads it each time the menu opens.
BrowserTab::BrowserTab(std::function<QString(int, const QString&)> text, std::function<QString()> projectFolder,
                       QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_projectFolder(std::move(projectFolder)),
      m_bookmarksHome(QDir::homePath()) {
  setObjectName("XPTabSheet2");
  buildControls();
  // applyLanguage must follow buildControls: it looks up the buttons, actions and the address
  // label by name and writes the status line.
  applyLanguage();
}

BrowserTab::~BrowserTab() = default;

QString BrowserTab::text(int entry, const char* design) const {
  return m_text ? m_text(entry, QString::fromUtf8(design)) : QString::fromUtf8(design);
}

void BrowserTab::buildControls() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addLayout(buildToolBar());
  m_view = createPageView(this);
  m_view->setObjectName("WebBrowser1");
  layout->addWidget(m_view, 1);
  m_status = new QLabel(this);
  m_status->setObjectName("BrowserStatus");
  m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(m_status);
  buildHomeMenu();
  buildOptionsMenu();
  // This needs both m_view and the N17..N21 actions, so it comes after buildOptionsMenu. Size 2
  // gives kTextSizeZoom[2] = 1.0 and checks N19.
  setTextSize(kMediumTextSize);
  if (!m_view->rendersPages()) {
    // Without an engine the desktop's browser shows the pages: what only an engine of
    // our own can do is switched off, and the status line says why.
    for (const char* name : {"ToolButton2", "ToolButton3", "ToolButton4", "ToolButton5", "ToolButton7", "ToolButton8"})
      toolButton(name)->setEnabled(false);
  }
  // The connections use toolButton lookups and m_view, so they come after every control exists.
  connectToolBar();
  connectView();
}

QToolButton* BrowserTab::toolButton(const char* name) const { return findChild<QToolButton*>(name); }

QHBoxLayout* BrowserTab::buildToolBar() {
  auto* bar = new QHBoxLayout;
  bar->setSpacing(1);
  // QIcon::fromTheme returns the style's standard picture when the desktop theme lacks the named
  // icon.
  auto addButton = [&](const char* name, const char* themeIcon, QStyle::StandardPixmap fallback) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(QIcon::fromTheme(themeIcon, style()->standardIcon(fallback)));
    button->setAutoRaise(true);
    bar->addWidget(button);
  };
  for (const Button& b : kButtons) addButton(b.name, b.themeIcon, b.fallback);
  m_addressBand = new QLabel(this);
  m_addressBand->setObjectName("AddressBand");
  bar->addSpacing(6);
  bar->addWidget(m_addressBand);
  m_address = new QComboBox(this);
  m_address->setObjectName("URLs_");
  m_address->setEditable(true);
  // With NoInsert the box adds nothing on Enter by itself; navigateToAddressBox puts new texts at
  // the top.
  m_address->setInsertPolicy(QComboBox::NoInsert);
  m_address->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  bar->addWidget(m_address, 1);
  // "Go" stands after the address box, apart from the buttons of the table.
  addButton("ToolButton1", "go-jump", QStyle::SP_CommandLink);
  return bar;
}

void BrowserTab::buildHomeMenu() {
  // Home's drop-down: the bookmarks and the open-file command.
  m_homeMenu = new QMenu(this);
  m_homeMenu->setObjectName("PopupMenu1");
  m_bookmarks = m_homeMenu->addMenu(QString());
  m_bookmarks->setObjectName("BookmarksMenu");
  m_bookmarks->menuAction()->setObjectName("MenuItem5");
  // The bookmarks menu is rebuilt each time it opens, so it never shows a stale list.
  connect(m_bookmarks, &QMenu::aboutToShow, this, [this] { fillBookmarks(); });
  QAction* openFileItem = m_homeMenu->addAction(QString());
  openFileItem->setObjectName("N8");
  connect(openFileItem, &QAction::triggered, this, [this] { openFile(); });
  toolButton("ToolButton6")->setMenu(m_homeMenu);
  // With MenuButtonPopup, a click on the button itself emits clicked (goHome), and only the arrow
  // opens the menu.
  toolButton("ToolButton6")->setPopupMode(QToolButton::MenuButtonPopup);
}

void BrowserTab::buildOptionsMenu() {
  // The options' drop-down. N9 is wired by the program's shell to the settings dialog.
  m_optionsMenu = new QMenu(this);
  m_optionsMenu->setObjectName("PopupMenu3");
  QAction* properties = m_optionsMenu->addAction(QString());
  properties->setObjectName("N9");
  properties->setEnabled(false);
  QAction* offlineItem = m_optionsMenu->addAction(QString());
  offlineItem->setObjectName("N10");
  offlineItem->setCheckable(true);
  // setOffline syncs this item when it is called from code. Its checked-state comparison makes the
  // call coming from the item's own toggle change nothing more.
  connect(offlineItem, &QAction::toggled, this, [this](bool on) { setOffline(on); });
  m_textSizes = m_optionsMenu->addMenu(QString());
  m_textSizes->menuAction()->setObjectName("N11");
  // The group is exclusive by default, so exactly one text size stays checked.
  auto* sizes = new QActionGroup(this);
  for (int size = 0; size < 5; ++size) {
    QAction* item = m_textSizes->addAction(QString());
    item->setObjectName(kTextSizeItems[size]);
    item->setCheckable(true);
    sizes->addAction(item);
    connect(item, &QAction::triggered, this, [this, size] { setTextSize(size); });
  }
  QAction* pictures = m_optionsMenu->addAction(QString());
  pictures->setObjectName("MenuItem3");
  pictures->setCheckable(true);
  // The item starts checked, matching a view that shows images until told otherwise.
  pictures->setChecked(true);
  connect(pictures, &QAction::toggled, this, [this](bool on) { m_view->setImagesShown(on); });
  toolButton("ToolButton8")->setMenu(m_optionsMenu);
  // With InstantPopup, any press opens the options menu; the button has no clicked action of its
  // own.
  toolButton("ToolButton8")->setPopupMode(QToolButton::InstantPopup);
}

void BrowserTab::connectToolBar() {
  connect(m_address->lineEdit(), &QLineEdit::returnPressed, this, [this] { navigateToAddressBox(); });
  connect(m_address, &QComboBox::activated, this, [this] { navigateToAddressBox(); });
  connect(toolButton("ToolButton1"), &QToolButton::clicked, this, [this] { navigateToAddressBox(); });
  connect(toolButton("ToolButton2"), &QToolButton::clicked, this, [this] { goBack(); });
  connect(toolButton("ToolButton3"), &QToolButton::clicked, this, [this] { goForward(); });
  connect(toolButton("ToolButton4"), &QToolButton::clicked, this, [this] { m_view->stop(); });
  connect(toolButton("ToolButton5"), &QToolButton::clicked, this, [this] { m_view->reload(); });
  connect(toolButton("ToolButton6"), &QToolButton::clicked, this, [this] { goHome(); });
  connect(toolButton("ToolButton7"), &QToolButton::clicked, this, [this] { printPage(); });
}

void BrowserTab::connectView() {
  connect(m_view, &PageView::navigationRequested, this, [this](const QUrl& address, bool linkClicked) {
    // The flag is read and cleared at once, so only the one navigation that follows a program load
    // is excluded. A goBack therefore moves the history position without recording a new entry.
    bool clicked = linkClicked && !m_programNavigation;
    m_programNavigation = false;
    QString projectFolder = m_projectFolder ? m_projectFolder() : QString();
    // The folder is read fresh at each navigation, so opening another project changes which files
    // the next page may read.
    m_view->setProjectFolder(projectFolder);
    m_history.recordNavigation(address.toString(), projectFolder, clicked);
    // A print result stays in the status line only until the next navigation.
    m_printNote.clear();
  });
  connect(m_view, &PageView::urlChanged, this, [this](const QUrl& address) {
    // Local files are shown as plain paths, the form navigateToAddressBox turns back into a file
    // address. The text is left alone when it already matches.
    QString shown = address.isLocalFile() ? address.toLocalFile() : address.toString();
    if (!address.isEmpty() && m_address->currentText() != shown) m_address->setEditText(shown);
  });
  connect(m_view, &PageView::loadFinished, this, [this](bool ok) {
    showStatus();
    emit pageLoaded(ok);
  });
  connect(m_view, &PageView::blockedRequestsChanged, this, [this] { showStatus(); });
  connect(m_view, &PageView::printFinished, this, [this](bool ok) {
    m_printNote = text(ok ? kEntryPrinted : kEntryNotPrinted, ok ? "Страница напечатана." : "Страницу не удалось напечатать.");
    // Releasing the printer lets the next printPage start.
    m_printer.reset();
    showStatus();
  });
}

void BrowserTab::applyLanguage() {
  for (const Button& b : kButtons) findChild<QToolButton*>(b.name)->setToolTip(text(b.hintEntry, b.design));
  findChild<QToolButton*>("ToolButton1")->setToolTip(text(233, "Перейти"));
  m_addressBand->setText(text(192, "Адрес:"));
  for (const Item& item : kItems)
    if (auto* action = findChild<QAction*>(item.name)) action->setText(text(item.entry, item.design));
  showStatus();
}

QString BrowserTab::statusText() const { return m_status->text(); }

void BrowserTab::showStatus() {
  QStringList parts;
  // The parts are collected in this order (no engine, offline or blocked count, print note) and
  // joined by two spaces; with none, the line is empty.
  if (!m_view->rendersPages()) parts << text(kEntryNoEngine, "Встроенный браузер в этой сборке отсутствует; страницы открываются браузером системы.");
  if (m_view->offline()) {
    int blocked = m_view->blockedRequests();
    // Once any request is refused, the count replaces the plain offline note; for example, 3 gives
    // the entry-270 text with %1 set to 3.
    parts << (blocked > 0 ? text(kEntryBlocked, "Заблокировано запросов в сеть: %1").arg(blocked)
                          : text(kEntryOfflineOn, "Автономно: показывается только сохранённая копия."));
  }
  if (!m_printNote.isEmpty()) parts << m_printNote;
  m_status->setText(parts.join("  "));
}

bool BrowserTab::rendersPages() const { return m_view->rendersPages(); }

void BrowserTab::openPage(const QUrl& address) {
  // Setting the box and loading through it makes every program-chosen page go through the one path
  // that sets m_programNavigation.
  m_address->setEditText(address.isLocalFile() ? address.toLocalFile() : address.toString());
  navigateToAddressBox();
}

void BrowserTab::navigateToAddressBox() {
  QString typed = m_address->currentText().trimmed();
  if (typed.isEmpty()) return;
  // A path typed or chosen is a local file; anything else is taken as the user wrote it.
  QUrl address = QDir::isAbsolutePath(typed) ? QUrl::fromLocalFile(typed) : QUrl::fromUserInput(typed);
  // The lookup is exact, so each address is listed once, with the newest first.
  if (m_address->findText(typed) < 0) m_address->insertItem(0, typed);
  m_programNavigation = true;
  m_view->load(address);
}

void BrowserTab::goBack() {
  QString entry = m_history.back();
  // The history returns empty only when it holds nothing; otherwise back stops at the first entry.
  if (entry.isEmpty()) return;
  openPage(QUrl(entry));
}

void BrowserTab::goForward() {
  QString entry = m_history.forward();
  if (entry.isEmpty()) return;
  openPage(QUrl(entry));
}

void BrowserTab::goHome() {
  // m_home stays empty until setHomePage gives an address, so the note explains why nothing opens.
  if (m_home.isEmpty()) {
    m_printNote = text(kEntryNoHomePage, "Нет открытого проекта с сохранённой начальной страницей.");
    showStatus();
    return;
  }
  openPage(m_home);
}

void BrowserTab::printPage() {
  if (m_printer) return;  // the page before is still being printed
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  bool chosen = false;
  if (m_choosePrinter) {
    chosen = m_choosePrinter(*printer);
  } else {
    QPrintDialog dialog(printer.get(), this);
    chosen = dialog.exec() == QDialog::Accepted;
  }
  // On cancel the new printer is destroyed here and nothing is pending.
  if (!chosen) return;
  // m_printer owns the printer until printFinished resets it, and the view gets only a raw
  // pointer.
  m_printer = std::move(printer);
  m_view->print(m_printer.get());
}

void BrowserTab::openFile() {
  QString path = m_chooseFile ? m_chooseFile() : QFileDialog::getOpenFileName(this, text(194, "Открыть файл"));
  if (path.isEmpty()) return;
  // A relative path is made absolute against the current folder before it becomes a file address.
  openPage(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void BrowserTab::setOffline(bool offline) {
  m_view->setOffline(offline);
  if (auto* item = findChild<QAction*>("N10"); item && item->isChecked() != offline) item->setChecked(offline);
  showStatus();
}

void BrowserTab::setTextSize(int size) {
  // Sizes outside 0..4 are ignored, leaving the zoom and the checked item as they were.
  if (size < 0 || size > 4) return;
  m_view->setZoomFactor(kTextSizeZoom[size]);
  findChild<QAction*>(kTextSizeItems[size])->setChecked(true);
}

// The menu is refilled from the bookmark files under m_bookmarksHome on each aboutToShow.
void BrowserTab::fillBookmarks() {
  dialogs::fillBookmarksMenu(m_bookmarks, dialogs::readBrowserBookmarks(m_bookmarksHome), [this](const QString& address) {
    // The address goes into the box; the user loads it when ready.
    m_address->setEditText(address);
    m_address->setFocus();
  });
}

}  // namespace korvex::shell
