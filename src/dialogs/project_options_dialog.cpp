/*
 * Builds the project options dialog: a tree whose node index is also the index of a page in a
 * stacked widget, plus a header label composed from language entries for each node. The
 * constructor builds every page once. load() binds the project file, fills the controls through
 * the FileValues helper and shows only the controls that belong to the project's kind. Ok and
 * Apply both run applyChanges(), which reads and checks every number first. It then rewrites the
 * project file and applies the options to the open project and its URL queue; Ok also closes the
 * dialog on success.
 */
#include "dialogs/project_options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdint>
#include <optional>
#include <vector>

#include "common/file_io.h"
#include "common/language_texts.h"
#include "common/text.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "project/project_file.h"
#include "project/project_options.h"
#include "project/project_statistics.h"
#include "project/start_address.h"
#include "scheduler/schedule_file.h"
#include "settings/program_settings.h"
#include "shell/ui/display_text.h"

namespace korvex::dialogs {
namespace {

constexpr int kSection = 2; // "pr_options"
constexpr int kMainSection = 1;
// Upper bound for every number field, the largest signed 32-bit value.
constexpr long long kLargestNumber = 2'147'483'647;

QString utf8(const char *text) { return QString::fromUtf8(text); }

// The tree: node text, parent node (-1 for a top node), header entries (second
// 0: none).
struct Node {
  const char *text;
  // Index of the parent node in kNodes. The parent must come earlier in the table, because
  // buildTree() attaches each child to an item it has already made.
  int parent;
  // Entry of section kSection shown first in the header.
  int header;
  // Entry appended after " - " in the header; 0 means the header shows the first entry alone.
  int subHeader;
};
// The table order is also the page order in buildPageStack(): nodes 0 and 3 are hint pages and
// nodes 6 to 11 are the six category pages.
constexpr Node kNodes[kOptionPages] = {
    {"Проект", -1, 94, 0},
    {"Общие", 0, 94, 95},
    {"Авторизация", 0, 94, 96},
    {"Закачка", -1, 97, 0},
    {"Общие настройки", 3, 97, 98},
    {"Фильтры файлов", 3, 97, 99},
    {"Текст", 5, 97, 99},
    {"Изображение", 5, 97, 99},
    {"Видео", 5, 97, 99},
    {"Аудио", 5, 97, 99},
    {"Архивы", 5, 97, 99},
    {"Другие", 5, 97, 99},
    {"Фильтры ссылок", 3, 106, 0},
    {"Планировщик", -1, 109, 0},
    {"Статистика проекта", -1, 110, 0},
    {"Информация о проекте", -1, 111, 0},
};

// Items of the browser box. A name stored in the project but absent from this list is added when
// the project loads.
constexpr const char *kBrowserNames[] = {
    "Microsoft Internet Explorer 4.0",
    "Microsoft Internet Explorer 5.0",
    "Microsoft Internet Explorer 6.0",
    "Netscape Navigator 3.0",
    "Netscape Navigator 4.0",
    "Netscape Navigator 5.0",
    "Opera 5.0",
    "Opera 6.0",
    "Opera 7.54",
};

// The lists "По умолчанию" and "Вернуть" restore, one per category.
constexpr const char *kRestoredLists[6] = {
    "html;htm;shtml;asp;aspx;jsp;stm;stml;idc;htx;txt;text;xsp;xml;rxml;cfm;"
    "wml;php;php3;",
    "gif;jpg;jpeg;tif;tiff;xbm;fif;bmp;png;ipx;jp2;j2c;j2k;wbmp;lwf;",
    "mpg;avi;ani;mpeg;mov;fli;flc;viv;rm;ram;rv;asf;asx;wmv;m1v;m2v;vob;",
    "wav;riff;mp3;mid;mp2;m3u;ra;voc;wma;ape;",
    "zip;arc;gz;z;arj;lha;lay;lei;rar;cab;tar;pak;ace;jar;",
    "js;css;ssi;vbs;dtd;xsl;",
};

// Replaces the list's items with the pieces splitListValue gives for `value`. Both the restore
// buttons and loadCategoryPages() use it.
void fillList(QListWidget *list, std::string_view value) {
  list->clear();
  for (const std::string &item : splitListValue(value))
    list->addItem(QString::fromStdString(item));
}

QLabel *unitLabel(const char *text, QWidget *parent) {
  return new QLabel(utf8(text), parent);
}

// Places the widgets side by side with a trailing stretch, so they keep their width at the left of
// their grid cell.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets) {
  auto *layout = new QHBoxLayout;
  for (QWidget *w : widgets)
    layout->addWidget(w);
  layout->addStretch(1);
  return layout;
}

} // namespace

ProjectOptionsDialog::ProjectOptionsDialog(
    shell::ProgramContext &context, UserInterface &ui,
    project::ProjectSettings &project, model::UrlQueue &queue,
    std::function<bool(std::string_view)> wantedType, QWidget *parent)
    : QDialog(parent), m_context(context), m_ui(ui), m_project(project),
      m_queue(queue), m_wantedType(std::move(wantedType)) {
  setObjectName("TForm7");
  setModal(true);
  setWindowTitle(captionText(context, kSection, 0, "Настройки проекта"));
  auto *layout = new QVBoxLayout(this);
  auto *body = new QHBoxLayout;
  body->addWidget(buildTree());
  auto *right = new QVBoxLayout;
  m_header = named(new QLabel(this), "HeaderLabel");
  QFont bold = m_header->font();
  bold.setBold(true);
  m_header->setFont(bold);
  right->addWidget(m_header);
  right->addWidget(buildPageStack(), 1);
  body->addLayout(right, 1);
  layout->addLayout(body, 1);
  layout->addLayout(buildDialogButtons());
  // Each tree item carries its node index under Qt::UserRole, and that index picks the page.
  connect(m_tree, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem *item) {
            if (item)
              showNode(item->data(0, Qt::UserRole).toInt());
          });
  resize(760, 520);
  // Shows node 0 so the header and page are set before the user selects anything in the tree.
  showNode(0);
}

QTreeWidget *ProjectOptionsDialog::buildTree() {
  m_tree = named(new QTreeWidget(this), "TreeView1");
  m_tree->setHeaderHidden(true);
  m_tree->setFixedWidth(190);
  // Items indexed by node, so each child finds its parent's item, made earlier in the same loop.
  QTreeWidgetItem *items[kOptionPages] = {};
  for (int node = 0; node < kOptionPages; ++node) {
    const Node &n = kNodes[node];
    items[node] = n.parent < 0 ? new QTreeWidgetItem(m_tree)
                               : new QTreeWidgetItem(items[n.parent]);
    items[node]->setText(0, utf8(n.text));
    items[node]->setData(0, Qt::UserRole, node);
  }
  m_tree->expandAll();
  return m_tree;
}

QStackedWidget *ProjectOptionsDialog::buildPageStack() {
  m_pages = named(new QStackedWidget(this), "PageControl1");
  // A top node that only groups others shows this hint instead of settings.
  auto hint = [] {
    auto *page = new QWidget;
    auto *l = new QVBoxLayout(page);
    l->addWidget(
        new QLabel(utf8("Для отображения выберите необходимую поддиректорию"),
                   page),
        0, Qt::AlignCenter);
    return page;
  };
  // One page a tree node, in the nodes' order: the node is the page's index.
  m_pages->addWidget(hint());
  m_pages->addWidget(buildGeneralPage());
  m_pages->addWidget(buildLoginPage());
  m_pages->addWidget(hint());
  m_pages->addWidget(buildDownloadPage());
  m_pages->addWidget(buildFiltersPage());
  // The category pages are copied into m_categories here, before any of their handlers can fire;
  // the handlers look up their controls there by index.
  for (int c = 0; c < 6; ++c) {
    m_categories[static_cast<std::size_t>(c)] = buildCategoryPage(c);
    m_pages->addWidget(m_categories[static_cast<std::size_t>(c)].page);
  }
  m_pages->addWidget(buildLinkFiltersPage());
  m_pages->addWidget(buildSchedulePage());
  m_pages->addWidget(buildStatisticsPage());
  m_pages->addWidget(buildInfoPage());
  return m_pages;
}

QHBoxLayout *ProjectOptionsDialog::buildDialogButtons() {
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *ok = named(new QPushButton(utf8("Ok"), this), "ButtonOk");
  auto *cancel = named(new QPushButton(utf8("Отмена"), this), "ButtonCancel");
  auto *apply = named(new QPushButton(utf8("Применить"), this), "ButtonApply");
  ok->setDefault(true);
  for (QPushButton *b : {ok, cancel, apply})
    buttons->addWidget(b);
  // Ok closes only when applyChanges() succeeds. Apply writes the same way, keeps the dialog open
  // and discards the result.
  connect(ok, &QPushButton::clicked, this, [this] {
    if (applyChanges())
      accept();
  });
  connect(apply, &QPushButton::clicked, this, [this] { (void)applyChanges(); });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  return buttons;
}

// Looks up an entry by section and index and converts it for display according to the program's
// language name.
QString ProjectOptionsDialog::text(int section, int index) const {
  return shell::displayText(m_context.language.entry(section, index),
                            m_context.languageName);
}

// --- pages
// ------------------------------------------------------------------------------

QWidget *ProjectOptionsDialog::buildGeneralPage() {
  auto *page = named(new QWidget, "TabSheet1");
  auto *grid = new QGridLayout(page);
  m_startLabel = new QLabel(page);
  m_start = named(new QLineEdit(page), "XPEdit2");
  m_pathLabel = new QLabel(text(texts::kProjectFile), page);
  m_path = named(new QLineEdit(page), "XPEdit1");
  // The project file path is only shown; no control here changes it.
  m_path->setReadOnly(true);
  m_listLabel = new QLabel(page);
  m_list = named(new QPlainTextEdit(page), "Memo1");
  // Without wrapping each link stays on one visible line; the text is split into lines when it is
  // read back.
  m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
  m_refererLabel = new QLabel(utf8("REFERER-ссылка:"), page);
  m_referer = named(new QLineEdit(page), "tfXPEdit8");
  m_onlySite =
      named(new QCheckBox(utf8("Качать только с заданного сайта"), page),
            "CheckBox1");
  m_emails =
      named(new QCheckBox(utf8("Искать на скачанных страница email`ы"), page),
            "CheckBox7");
  m_startPage = named(
      new QCheckBox(
          utf8("При открытии проекта открывать его начальную страницу"), page),
      "CheckBox11");
  m_autosaveLabel = new QLabel(utf8("Делать автосохранение каждые:"), page);
  m_autosave = named(new QLineEdit(page), "Edit2");
  m_autosave->setMaximumWidth(80);
  int r = 0;
  grid->addWidget(m_startLabel, r, 0);
  grid->addWidget(m_start, r++, 1);
  grid->addWidget(m_pathLabel, r, 0);
  grid->addWidget(m_path, r++, 1);
  grid->addWidget(m_listLabel, r, 0, Qt::AlignTop);
  grid->addWidget(m_list, r++, 1);
  grid->addWidget(m_refererLabel, r, 0);
  grid->addWidget(m_referer, r++, 1);
  grid->addWidget(m_onlySite, r++, 0, 1, 2);
  grid->addWidget(m_emails, r++, 0, 1, 2);
  grid->addWidget(m_startPage, r++, 0, 1, 2);
  grid->addWidget(m_autosaveLabel, r, 0);
  grid->addLayout(row({m_autosave, unitLabel("сек.", page)}), r++, 1);
  grid->setRowStretch(r, 1);
  return page;
}

QWidget *ProjectOptionsDialog::buildLoginPage() {
  auto *page = named(new QWidget, "TabSheet2");
  auto *form = new QFormLayout(page);
  m_login = named(new QLineEdit(page), "EditLogin");
  m_password = named(new QLineEdit(page), "EditPassword");
  m_password->setEchoMode(QLineEdit::Password);
  form->addRow(utf8("Логин:"), m_login);
  form->addRow(utf8("Пароль:"), m_password);
  return page;
}

QWidget *ProjectOptionsDialog::buildDownloadPage() {
  auto *page = named(new QWidget, "TabSheet4");
  auto *grid = new QGridLayout(page);
  // Number fields are plain line edits capped at 80 pixels wide; their values are checked only
  // when applyChanges() reads them.
  auto number = [page](const char *name) {
    auto *edit = named(new QLineEdit(page), name);
    edit->setMaximumWidth(80);
    return edit;
  };
  m_depthLabel = new QLabel(utf8("Глубина сканирования:"), page);
  m_depth = number("XPEdit4");
  m_depthUnit = unitLabel("уровней", page);
  m_timeoutLabel = new QLabel(utf8("Время ожидания ответа сервера:"), page);
  m_timeout = number("XPEdit5");
  m_streamsLabel =
      new QLabel(utf8("Кол-во потоков для скачивания (1-15):"), page);
  m_streams = number("tfXPEdit1");
  m_browserLabel = new QLabel(utf8("Маскироваться под браузер:"), page);
  m_browser = named(new QComboBox(page), "LMDComboBox1");
  // Not editable, so only listed names can be picked; an unlisted name from the file is added as
  // an item at load.
  m_browser->setEditable(false);
  for (const char *name : kBrowserNames)
    m_browser->addItem(QString::fromLatin1(name));
  m_morphing =
      named(new QCheckBox(utf8("Использовать морфинговую маскировку"), page),
            "CheckBox2");
  m_restartLabel =
      new QLabel(utf8("Рестарт проекта если ничего не скачано за:"), page);
  m_restart = number("tfXPEdit5");
  int r = 0;
  grid->addWidget(m_depthLabel, r, 0);
  grid->addLayout(row({m_depth, m_depthUnit}), r++, 1);
  grid->addWidget(m_timeoutLabel, r, 0);
  grid->addLayout(row({m_timeout, unitLabel("сек.", page)}), r++, 1);
  grid->addWidget(m_streamsLabel, r, 0);
  grid->addWidget(m_streams, r++, 1);
  grid->addWidget(m_browserLabel, r, 0);
  grid->addWidget(m_browser, r++, 1);
  grid->addWidget(m_morphing, r++, 0, 1, 2);
  grid->addWidget(m_restartLabel, r, 0);
  grid->addLayout(row({m_restart, unitLabel("мин.", page)}), r++, 1);
  // The choice boxes follow the fixed rows, each spanning both columns.
  for (QCheckBox *box : buildDownloadChoices(page))
    grid->addWidget(box, r++, 0, 1, 2);
  grid->setRowStretch(r, 1);
  // Ticking morphing greys the browser caption and disables the browser box; see updateMorphing().
  connect(m_morphing, &QCheckBox::toggled, this, [this] { updateMorphing(); });
  return page;
}

std::vector<QCheckBox *>
ProjectOptionsDialog::buildDownloadChoices(QWidget *page) {
  struct Choice {
    // Member that receives the created check box, so one table both creates and stores each box.
    QCheckBox *ProjectOptionsDialog::*box;
    const char *caption;
    const char *name;
  };
  static constexpr Choice kChoices[] = {
      {&ProjectOptionsDialog::m_updateFiles,
       "Обновлять файлы с изменившемся размером", "CheckBox10"},
      {&ProjectOptionsDialog::m_updateLinks,
       "Обновлять ранее недокачаные документы", "CheckBox3"},
      {&ProjectOptionsDialog::m_background,
       "Скачивать бэкгроунды к веб страницам", "CheckBox4"},
      {&ProjectOptionsDialog::m_banners, "Вырезать из веб-страниц баннеры",
       "CheckBox5"},
      {&ProjectOptionsDialog::m_deeper,
       "Скачивать только те ссылки которые лежат глубже начального "
       "URL-адреса",
       "CheckBox6"},
      {&ProjectOptionsDialog::m_localize, "Локализовывать скачанные страницы",
       "CheckBox8"},
      {&ProjectOptionsDialog::m_flash, "Анализировать Flash-файлы (swf)",
       "CheckBox9"},
  };
  std::vector<QCheckBox *> boxes;
  for (const Choice &choice : kChoices) {
    // this->* stores the new box in the member named by the table row, and the same pointer goes
    // into the returned list.
    this->*choice.box =
        named(new QCheckBox(utf8(choice.caption), page), choice.name);
    boxes.push_back(this->*choice.box);
  }
  // The project's own choice to fetch https documents whose certificate fails
  // verification; both kinds of project have it. Its caption is translated.
  m_badCertificates = named(
      new QCheckBox(text(texts::kAcceptBadCertificatesFetchHttpsDocuments),
                    page),
      "CheckBox12");
  boxes.push_back(m_badCertificates);
  return boxes;
}

QWidget *ProjectOptionsDialog::buildFiltersPage() {
  auto *page = named(new QWidget, "TabSheet5");
  auto *layout = new QVBoxLayout(page);
  auto *group =
      named(new QGroupBox(utf8("Типы скачиваемых файлов"), page), "GroupBox5");
  auto *groupLayout = new QVBoxLayout(group);
  m_allFiles =
      named(new QRadioButton(utf8("Скачивать все найденные файлы"), group),
            "RadioButton1");
  m_filteredFiles =
      named(new QRadioButton(
                utf8("Скачивать только файлы удовлетворяющие фильтрам"), group),
            "RadioButton2");
  groupLayout->addWidget(m_allFiles);
  groupLayout->addWidget(m_filteredFiles);
  layout->addWidget(group);
  // The whole-project size limits are loaded and written but never shown.
  m_maxFileSize = named(new QLineEdit(page), "tfXPEdit3");
  m_minFileSize = named(new QLineEdit(page), "tfXPEdit2");
  // Hidden but still parented to the page, so load() and applyChanges() fill and read them like
  // any other field.
  m_maxFileSize->hide();
  m_minFileSize->hide();
  layout->addStretch(1);
  return page;
}

ProjectOptionsDialog::CategoryPage
ProjectOptionsDialog::buildCategoryPage(int category) {
  // The category's key from kFileTypeLines goes into the name of each control on the page, for
  // example "TypeEdit_" followed by the key.
  const QString key =
      QString::fromLatin1(project::kFileTypeLines[category].key);
  // The pointers in the returned value are all the caller keeps of this page's controls.
  CategoryPage c;
  c.page = named(new QWidget, "TypePage_" + key);
  auto *layout = new QVBoxLayout(c.page);
  layout->addWidget(buildExtensionGroup(c, key, category));
  layout->addWidget(buildSizeGroup(c, key, category));
  layout->addStretch(1);
  return c;
}

QGroupBox *ProjectOptionsDialog::buildExtensionGroup(CategoryPage &c,
                                                     const QString &key,
                                                     int category) {
  c.extensions = named(new QGroupBox(utf8("Расширения файлов"), c.page),
                       "TypeGroup_" + key);
  auto *extLayout = new QGridLayout(c.extensions);
  c.edit = named(new QLineEdit(c.extensions), "TypeEdit_" + key);
  c.list = named(new QListWidget(c.extensions), "TypeList_" + key);
  auto *add = named(new QPushButton(utf8("<< Добавить"), c.extensions),
                    "TypeAdd_" + key);
  auto *remove = named(new QPushButton(utf8("Удалить >>"), c.extensions),
                       "TypeDelete_" + key);
  auto *clear = named(new QPushButton(utf8("Очистить"), c.extensions),
                      "TypeClear_" + key);
  auto *restore = named(
      new QPushButton(category == 0 ? utf8("По умолчанию") : utf8("Вернуть"),
                      c.extensions),
      "TypeRestore_" + key);
  extLayout->addWidget(c.list, 0, 0, 5, 1);
  extLayout->addWidget(c.edit, 0, 1);
  extLayout->addWidget(add, 1, 1);
  extLayout->addWidget(remove, 2, 1);
  extLayout->addWidget(clear, 3, 1);
  extLayout->addWidget(restore, 4, 1);
  // The page is copied into m_categories after it is built: the handlers find
  // their controls there by index.
  const auto index = static_cast<std::size_t>(category);
  // Clicking an item puts its text in the edit box.
  connect(c.list, &QListWidget::itemClicked, this,
          [this, index](QListWidgetItem *item) {
            m_categories[index].edit->setText(item->text());
          });
  connect(add, &QPushButton::clicked, this, [this, index] {
    // Adds the edit's text as it stands, even when it is empty or already listed.
    m_categories[index].list->addItem(m_categories[index].edit->text());
  });
  connect(remove, &QPushButton::clicked, this, [this, index] {
    QListWidget *list = m_categories[index].list;
    // Removes only when the current item is also selected, so a current row with no selection
    // stays. takeItem hands ownership back, hence the delete.
    if (list->currentItem() && list->currentItem()->isSelected())
      delete list->takeItem(list->currentRow());
  });
  connect(clear, &QPushButton::clicked, this,
          [this, index] { m_categories[index].list->clear(); });
  connect(restore, &QPushButton::clicked, this, [this, index] {
    // Restores this category's built-in list from kRestoredLists. Category 0's button has a
    // different caption but does the same.
    fillList(m_categories[index].list, kRestoredLists[index]);
  });
  return c.extensions;
}

QGroupBox *ProjectOptionsDialog::buildSizeGroup(CategoryPage &c,
                                                const QString &key,
                                                int category) {
  c.sizes =
      named(new QGroupBox(utf8("Размеры файлов"), c.page), "SizeGroup_" + key);
  auto *sizeLayout = new QGridLayout(c.sizes);
  c.allSizes =
      named(new QRadioButton(utf8("Загружать файлы всех размеров"), c.sizes),
            "AllSizes_" + key);
  c.chosenSizes =
      named(new QRadioButton(utf8("Загружать файлы только выбранного размера"),
                             c.sizes),
            "ChosenSizes_" + key);
  c.minBox = named(new QCheckBox(utf8("Минимальный размер:"), c.sizes),
                   "MinBox_" + key);
  c.maxBox = named(new QCheckBox(utf8("Максимальный размер:"), c.sizes),
                   "MaxBox_" + key);
  c.minSize = named(new QLineEdit(c.sizes), "MinSize_" + key);
  c.maxSize = named(new QLineEdit(c.sizes), "MaxSize_" + key);
  c.minUnit = unitLabel("Кб.", c.sizes);
  c.maxUnit = unitLabel("Кб.", c.sizes);
  sizeLayout->addWidget(c.allSizes, 0, 0, 1, 3);
  sizeLayout->addWidget(c.chosenSizes, 1, 0, 1, 3);
  sizeLayout->addWidget(c.minBox, 2, 0);
  sizeLayout->addWidget(c.minSize, 2, 1);
  sizeLayout->addWidget(c.minUnit, 2, 2);
  sizeLayout->addWidget(c.maxBox, 3, 0);
  sizeLayout->addWidget(c.maxSize, 3, 1);
  sizeLayout->addWidget(c.maxUnit, 3, 2);
  const auto index = static_cast<std::size_t>(category);
  // A toggle of any of the four buttons re-evaluates which size controls are enabled.
  for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{
           c.allSizes, c.chosenSizes, c.minBox, c.maxBox})
    connect(b, &QAbstractButton::toggled, this,
            [this, index] { updateSizeControls(m_categories[index]); });
  return c.sizes;
}

QWidget *ProjectOptionsDialog::buildLinkFiltersPage() {
  m_linkFilters = named(new QWidget, "TabSheet12");
  auto *layout = new QVBoxLayout(m_linkFilters);
  m_ignore = named(new QPlainTextEdit(m_linkFilters), "Memo3");
  m_required = named(new QPlainTextEdit(m_linkFilters), "Memo4");
  // Without wrapping each link stays on one visible line.
  for (QPlainTextEdit *memo : {m_ignore, m_required})
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
  layout->addWidget(
      new QLabel(utf8("Пропускать ссылки во время загрузки"), m_linkFilters));
  layout->addWidget(m_ignore);
  layout->addWidget(
      new QLabel(utf8("Загружать ссылки обязательно"), m_linkFilters));
  layout->addWidget(m_required);
  return m_linkFilters;
}

QWidget *ProjectOptionsDialog::buildSchedulePage() {
  auto *page = named(new QWidget, "TabSheet13");
  auto *grid = new QGridLayout(page);
  const char *captions[4] = {
      "Проект будет запущен:", "Используемое соединение:",
      "Проект будет остановлен в:", "Выключать компьютер:"};
  for (int i = 0; i < 4; ++i) {
    // The four rows are named ScheduleLabel1 to 4 and ScheduleValue1 to 4; loadSchedule() fills
    // the values and hides rows.
    m_scheduleLabels[i] = named(new QLabel(utf8(captions[i]), page),
                                QString("ScheduleLabel%1").arg(i + 1));
    m_scheduleValues[i] =
        named(new QLabel(page), QString("ScheduleValue%1").arg(i + 1));
    grid->addWidget(m_scheduleLabels[i], i, 0);
    grid->addWidget(m_scheduleValues[i], i, 1);
  }
  auto *reset =
      named(new QPushButton(utf8("Сбросить настройки планировщика"), page),
            "ResetScheduleButton");
  grid->addWidget(reset, 4, 0, 1, 2, Qt::AlignLeft);
  grid->setRowStretch(5, 1);
  grid->setColumnStretch(1, 1);
  connect(reset, &QPushButton::clicked, this, [this] { resetSchedule(); });
  return page;
}

QWidget *ProjectOptionsDialog::buildStatisticsPage() {
  auto *page = named(new QWidget, "TabSheet14");
  auto *layout = new QVBoxLayout(page);
  const char *captions[7] = {"Ссылок в очереди:",
                             "Скачано файлов:",
                             "Истек интервал ожидания:",
                             "Ссылка не работает:",
                             "Размер файла вне заданного диапазона:",
                             "Закачка файла прервана:",
                             "Скачано байт:"};
  const char *names[7] = {"StatQueued", "StatDownloaded", "StatTimedOut",
                          "StatFailed", "StatRefused",    "StatAborted",
                          "StatBytes"};
  auto *project = new QGroupBox(utf8("Статистика проекта"), page);
  auto *projectForm = new QFormLayout(project);
  auto *failures = new QGroupBox(utf8("При закачке оказалось"), page);
  auto *failureForm = new QFormLayout(failures);
  for (int i = 0; i < 7; ++i) {
    m_statistics[i] = named(new QLabel(page), names[i]);
    (i >= 2 && i <= 5 ? failureForm : projectForm)
        ->addRow(utf8(captions[i]), m_statistics[i]);
  }
  layout->addWidget(project);
  layout->addWidget(failures);
  layout->addStretch(1);
  return page;
}

QWidget *ProjectOptionsDialog::buildInfoPage() {
  auto *page = named(new QWidget, "TabSheet15");
  auto *form = new QFormLayout(page);
  m_date = named(new QLineEdit(page), "InfoDate");
  // The creation date is shown read-only, while the user and comment may be edited and are written
  // back.
  m_date->setReadOnly(true);
  m_user = named(new QLineEdit(page), "InfoUser");
  m_comment = named(new QPlainTextEdit(page), "InfoComment");
  form->addRow(utf8("Дата создания:"), m_date);
  form->addRow(utf8("Пользователь:"), m_user);
  form->addRow(utf8("Комментарии:"), m_comment);
  return page;
}

// --- behaviour
// --------------------------------------------------------------------------

void ProjectOptionsDialog::showNode(int node) {
  // Nodes outside the table are ignored.
  if (node < 0 || node >= kOptionPages)
    return;
  const Node &n = kNodes[node];
  QString header = text(kSection, n.header);
  // For example, node 1 shows entry 94, then " - ", then entry 95, while node 0 shows entry 94
  // alone.
  if (n.subHeader)
    header += " - " + text(kSection, n.subHeader);
  m_header->setText(header);
  m_pages->setCurrentIndex(node);
  // Nodes 6 to 11 are the category pages. Their groups are enabled only while filtered downloads
  // are chosen, and this is read each time such a node is shown.
  if (node >= 6 && node <= 11) {
    const CategoryPage &page = m_categories[static_cast<std::size_t>(node - 6)];
    const bool filtered = m_filteredFiles->isChecked();
    page.extensions->setEnabled(filtered);
    page.sizes->setEnabled(filtered);
  }
}

void ProjectOptionsDialog::updateSizeControls(const CategoryPage &page) {
  // The min and max boxes work only with chosen sizes, and each field and its unit also need their
  // own box ticked. For example, chosen sizes with only max ticked enables the max field and unit
  // and disables the min field and unit.
  const bool chosen = page.chosenSizes->isChecked();
  page.minBox->setEnabled(chosen);
  page.maxBox->setEnabled(chosen);
  for (QWidget *w :
       std::initializer_list<QWidget *>{page.minSize, page.minUnit})
    w->setEnabled(chosen && page.minBox->isChecked());
  for (QWidget *w :
       std::initializer_list<QWidget *>{page.maxSize, page.maxUnit})
    w->setEnabled(chosen && page.maxBox->isChecked());
}

void ProjectOptionsDialog::updateMorphing() {
  const bool morphing = m_morphing->isChecked();
  // The caption is greyed through a style sheet because the label itself stays enabled.
  m_browserLabel->setStyleSheet(morphing ? "color: silver;" : QString());
  m_browser->setEnabled(!morphing);
}

void ProjectOptionsDialog::loadSchedule() {
  // A missing schedule file counts as not scheduled without any read; a file that fails to read
  // counts the same way.
  const std::string path = scheduler::scheduleFilePath(m_project.projectPath);
  auto entry = fileExists(path) ? scheduler::readScheduleFile(path)
                                : Result<scheduler::ScheduleEntry>(
                                      makeError(ErrorCode::NotFound, ""));
  const bool scheduled = entry.ok();
  // Rows 1 to 3 and value 0 show only when the project is scheduled; label 0 always shows and
  // carries either message.
  for (int i = 1; i < 4; ++i) {
    m_scheduleLabels[i]->setVisible(scheduled);
    m_scheduleValues[i]->setVisible(scheduled);
  }
  m_scheduleValues[0]->setVisible(scheduled);
  if (!scheduled) {
    m_scheduleLabels[0]->setText(text(texts::kTheProjectIsNotScheduled));
    return;
  }
  m_scheduleLabels[0]->setText(text(texts::kTheProjectIsScheduled));
  m_scheduleValues[0]->setText(QString::fromStdString(entry->startDate) +
                               text(texts::kAt) +
                               QString::fromStdString(entry->startTime));
  std::string connection = m_context.settings.readText(
      settings::kSaveInternetSettings, settings::kActiveConnect);
  // The stored name kExistingConnection is shown through its translated text; any other name is
  // shown as stored, converted for display.
  m_scheduleValues[1]->setText(
      connection == settings::kExistingConnection
          ? text(texts::kExistingConnection)
          : shell::displayText(connection, m_context.languageName));
  m_scheduleValues[2]->setText(QString::fromStdString(entry->stopTime));
  // Entries 42 and 43 of the main section caption the two power-off answers.
  m_scheduleValues[3]->setText(text(kMainSection, entry->powerOff ? 42 : 43));
}

void ProjectOptionsDialog::resetSchedule() {
  if (!askYesNo(m_ui, m_context.language.entry(texts::kResetTheScheduleOfThisProject)))
    return;
  (void)removeFile(scheduler::scheduleFilePath(m_project.projectPath));
  m_scheduleLabels[0]->setText(text(texts::kTheProjectIsNotScheduledInPrOptions));
  m_scheduleValues[0]->hide();
  for (int i = 1; i < 4; ++i) {
    m_scheduleLabels[i]->hide();
    m_scheduleValues[i]->hide();
  }
}

// The project file's values as the controls show them.
class ProjectOptionsDialog::FileValues {
public:
  FileValues(const project::ProjectFileReader &file,
             const std::string &languageName)
      : m_file(file), m_languageName(languageName) {}
  // Every reader below goes through this value as looked up in the bound file.
  std::string raw(std::string_view section, std::string_view key) const {
    return m_file.lookup(section, key).value;
  }
  // As stored: numbers and names that are never translated.
  QString value(std::string_view section, std::string_view key) const {
    return QString::fromStdString(raw(section, key));
  }
  // In the 8-bit encoding of the program's language, like everything a user
  // typed.
  QString shown(std::string_view section, std::string_view key) const {
    return shell::displayText(raw(section, key), m_languageName);
  }
  // Only the exact text "1" counts as on; an empty value, "2" or "yes" count as off.
  bool isOne(std::string_view section, std::string_view key) const {
    return raw(section, key) == "1";
  }
  // Anything but the exact text "0" counts as on, an empty value included.
  bool notZero(std::string_view section, std::string_view key) const {
    return raw(section, key) != "0";
  }

private:
  // Held by reference, so a FileValues must not outlive the reader; load() keeps both in one
  // scope.
  const project::ProjectFileReader &m_file;
  const std::string &m_languageName;
};

bool ProjectOptionsDialog::load() {
  // On a failed bind the error is shown and every control keeps its previous content.
  auto bound = project::ProjectFileReader::bind(m_project.projectPath, &m_ui);
  if (!bound) {
    m_ui.showMessage(MessageKind::Error, bound.error().describe(),
                     MessageButtons::Ok);
    return false;
  }
  const FileValues file(*bound, m_context.languageName);
  // Order matters: the kind is set before showKindControls() and the kind loaders, and the
  // statistics are counted before loadSiteOptions(), which needs to know whether anything was
  // downloaded.
  loadSchedule();
  m_knownLinks = m_project.isKnownLinks();
  showKindControls();
  loadSharedOptions(file);
  const project::ProjectStatistics statistics =
      project::countStatistics(m_queue, !m_knownLinks);
  if (m_knownLinks)
    loadKnownLinksOptions(file);
  else
    loadSiteOptions(file, statistics.downloaded > 0);
  showStatistics(statistics);
  // Called directly because setChecked emits toggled only when the state changes, which could
  // leave the browser box in a stale state.
  updateMorphing();
  return true;
}

void ProjectOptionsDialog::showKindControls() {
  const bool site = !m_knownLinks;
  // Referer, update-files and the link list belong to known-links projects; path, depth and the
  // site choices belong to site projects. The link-filter page stays in the tree but is disabled
  // for known-links projects.
  m_refererLabel->setVisible(m_knownLinks);
  m_referer->setVisible(m_knownLinks);
  m_updateFiles->setVisible(m_knownLinks);
  m_listLabel->setVisible(m_knownLinks);
  m_list->setVisible(m_knownLinks);
  m_filteredFiles->setVisible(site);
  for (QWidget *w : std::initializer_list<QWidget *>{
           m_pathLabel, m_path, m_depthLabel, m_depth, m_depthUnit, m_onlySite,
           m_deeper, m_emails, m_background, m_startPage, m_localize, m_flash})
    w->setVisible(site);
  m_linkFilters->setEnabled(site);
}

void ProjectOptionsDialog::loadSharedOptions(const FileValues &file) {
  m_path->setText(file.shown("Path to project", "path"));
  m_autosave->setText(file.value("Autosave", "Time"));
  m_timeout->setText(file.value("Time out", "Time"));
  m_streams->setText(file.value("Threads", "Kol"));
  m_restart->setText(file.value("Restart", "parametr"));
  // A known-links project takes anything but "0" as on, a site project only
  // "1".
  m_morphing->setChecked(m_knownLinks
                             ? file.notZero("Use morphing", "Parametr")
                             : file.isOne("Use morphing", "Parametr"));
  QString browser = file.value("Program identify", "Program");
  // An unlisted non-empty name is added so findText below finds it. An empty name gives -1, which
  // leaves the box with no current item.
  if (m_browser->findText(browser) < 0 && !browser.isEmpty())
    m_browser->addItem(browser); // keeps an unlisted name
  m_browser->setCurrentIndex(m_browser->findText(browser));
  m_updateLinks->setChecked(file.isOne("Update Links", "parametr"));
  m_banners->setChecked(file.isOne("Cut banner", "parametr"));
  m_badCertificates->setChecked(
      file.isOne(project::kAcceptBadCertificatesSection, "parametr"));
  // The hidden whole-project limits: a file made by the site creators has no
  // such keys, and a limit nobody can see or type must not stop the dialog from
  // writing.
  auto limit = [&](std::string_view section) {
    QString text = file.value(section, "parametr");
    // For example, a missing or empty "Max filesize" shows "0", which numberField() later accepts.
    return text.isEmpty() ? QString("0") : text;
  };
  m_maxFileSize->setText(limit("Max filesize"));
  m_minFileSize->setText(limit("Min filesize"));
  m_login->setText(file.shown("Authentication", "Login"));
  auto password =
      m_context.protector.unprotect(file.raw("Authentication", "Password"));
  m_password->setText(password ? QString::fromStdString(*password) : QString());
  m_date->setText(file.shown("Info", "Date"));
  m_user->setText(file.shown("Info", "User"));
  m_comment->setPlainText(file.shown("Info", "Description"));
}

void ProjectOptionsDialog::loadKnownLinksOptions(const FileValues &file) {
  m_startLabel->setText(text(texts::kProjectFile));
  // In a known-links project the top field shows the project file path, read-only, in place of a
  // start address.
  m_start->setText(file.shown("Path to project", "path"));
  m_start->setReadOnly(true);
  m_listLabel->setText(text(texts::kLinkList));
  QStringList lines;
  // Reads url1 to urlN, where N is Razm capped at kStartListCapacity; a non-numeric Razm gives no
  // lines. For example, Razm 3 reads url1, url2 and url3.
  const long long count = file.value("Start URLs", "Razm").toLongLong();
  for (long long i = 1;
       i <= count && i <= static_cast<long long>(project::kStartListCapacity);
       ++i)
    lines << file.shown("Start URLs", "url" + std::to_string(i));
  m_list->setPlainText(lines.join('\n'));
  m_referer->setText(file.shown("Referer", "Url"));
  m_updateFiles->setChecked(file.isOne("Update Files", "Parametr"));
  // A known-links project always downloads all files; readKnownLinksOptions() writes it that way.
  m_allFiles->setChecked(true);
}

void ProjectOptionsDialog::loadSiteOptions(const FileValues &file,
                                           bool startFetched) {
  m_startLabel->setText(text(texts::kStartAddress));
  m_start->setText(file.shown("Start URL", "url"));
  // The start cannot change once files have been downloaded from it.
  m_start->setReadOnly(startFetched);
  // Splits the stored list with ReadListValue and shows one item per line, converted for display.
  auto shownList = [&](std::string_view section) {
    QStringList lines;
    for (const std::string &item :
         project::ReadListValue(file.raw(section, "urls")))
      lines << shell::displayText(item, m_context.languageName);
    return lines.join('\n');
  };
  m_ignore->setPlainText(shownList("Ignore URLs"));
  m_required->setPlainText(shownList("Required URLs"));
  m_depth->setText(file.value("Level scan", "Level"));
  // {box, section, key, on unless "0" (else only "1")}
  const struct {
    QCheckBox *box;
    const char *section;
    const char *key;
    bool onUnlessZero;
  } boxes[] = {
      {m_onlySite, "Only from site", "parametr", true},
      {m_emails, "Find Email`s", "parametr", true},
      {m_startPage, "Project autostart", "parametr", false},
      {m_background, "Background graphics", "Parametr", false},
      {m_deeper, "Scan on deep", "Parametr", false},
      {m_localize, "Localize links", "parametr", false},
      {m_flash, "Parse SWF", "parametr", false},
  };
  for (const auto &b : boxes)
    b.box->setChecked(b.onUnlessZero ? file.notZero(b.section, b.key)
                                     : file.isOne(b.section, b.key));
  // Only "0" selects filtered downloads; an empty or missing value means all files.
  const bool all = file.notZero("Retri files", "Retri All");
  (all ? m_allFiles : m_filteredFiles)->setChecked(true);
  loadCategoryPages(file, all);
}

void ProjectOptionsDialog::loadCategoryPages(const FileValues &file,
                                             bool allFiles) {
  for (int c = 0; c < 6; ++c) {
    CategoryPage &page = m_categories[static_cast<std::size_t>(c)];
    const project::FileTypeLine &line = project::kFileTypeLines[c];
    // The lists show the file's own extension lines, whatever the download
    // choice.
    fillList(page.list, file.raw("Retri files", line.key));
    const QString min = file.value("Retri files", line.minKey),
                  max = file.value("Retri files", line.maxKey);
    page.minSize->setText(min);
    page.maxSize->setText(max);
    // A size box is ticked only with filtered downloads and a limit other than "0", and an empty
    // limit counts as set. Chosen sizes is selected when either limit is set; for example, min "0"
    // and max "500" tick only the max box.
    page.minBox->setChecked(!allFiles && min != "0");
    page.maxBox->setChecked(!allFiles && max != "0");
    (!allFiles && (min != "0" || max != "0") ? page.chosenSizes
                                             : page.allSizes)
        ->setChecked(true);
    // Called directly because the toggled signals fire only on a state change.
    updateSizeControls(page);
  }
}

void ProjectOptionsDialog::showStatistics(
    const project::ProjectStatistics &statistics) {
  // The order follows the labels: queued, downloaded, the four failure counts, then bytes.
  const std::int64_t counts[7] = {
      statistics.queued,      statistics.downloaded, statistics.timedOut,
      statistics.failed,      statistics.sizeRefused, statistics.aborted,
      statistics.bytes};
  for (int i = 0; i < 7; ++i)
    m_statistics[i]->setText(QString::number(counts[i]));
}

// Reads a field through wholeNumberField as a number from 0 to kLargestNumber, giving nullopt when
// the field is rejected.
std::optional<long long> ProjectOptionsDialog::numberField(QLineEdit *edit,
                                                           QLabel *label) {
  // The warning names the field by its caption; the hidden fields have none.
  return wholeNumberField(m_context, m_ui, edit,
                          label ? label->text() : edit->objectName(), 0,
                          kLargestNumber);
}

bool ProjectOptionsDialog::applyChanges() {
  // The number of streams is corrected before it is read: empty becomes 1, and
  // a known-links project takes at most 15.
  m_streams->setText(QString::fromStdString(project::correctedStreamCount(
      shell::coreText(m_streams->text()), m_knownLinks)));
  // Every number is read before anything is written.
  project::ProjectOptions options;
  if (!readSharedOptions(options))
    return false;
  // Past the shared numbers, a known-links project reads only text and boxes, so its reader cannot
  // fail.
  if (m_knownLinks)
    readKnownLinksOptions(options);
  else if (!readSiteOptions(options))
    return false;

  // Reached only after every read succeeded. A write error is shown and leaves the open project
  // unchanged.
  Status written = project::rewriteProjectOptions(
      m_project.projectPath, m_project.kind, options, m_context.protector);
  if (!written) {
    m_ui.showMessage(MessageKind::Error, written.error().describe(),
                     MessageButtons::Ok);
    return false;
  }
  // Applied only after the file write succeeded, so the open project and its queue match the file.
  project::applyProjectOptions(options, m_knownLinks, m_project, m_queue,
                               m_wantedType);
  return true;
}

bool ProjectOptionsDialog::readSharedOptions(project::ProjectOptions &options) {
  // Each row pairs a field with the caption used in its warning and the option it fills. The
  // fields are checked in this order, and the first bad one stops the read.
  const struct {
    QLineEdit *edit;
    QLabel *label;
    std::int64_t *target;
  } numbers[] = {
      {m_timeout, m_timeoutLabel, &options.timeoutSec},
      {m_streams, m_streamsLabel, &options.threads},
      {m_autosave, m_autosaveLabel, &options.autosaveSec},
      {m_restart, m_restartLabel, &options.restartMin},
      {m_maxFileSize, nullptr, &options.maxFileSize},
      {m_minFileSize, nullptr, &options.minFileSize},
  };
  for (const auto &n : numbers) {
    auto number = numberField(n.edit, n.label);
    if (!number)
      return false;
    *n.target = *number;
  }
  options.userAgent = shell::coreText(m_browser->currentText());
  options.morphing = m_morphing->isChecked();
  options.updateLinks = m_updateLinks->isChecked();
  options.cutBanners = m_banners->isChecked();
  options.acceptBadCertificates = m_badCertificates->isChecked();
  options.login = shell::coreText(m_login->text());
  options.password = shell::coreText(m_password->text());
  options.info = {shell::coreText(m_date->text()),
                  shell::coreText(m_user->text()),
                  shell::coreText(m_comment->toPlainText())};
  return true;
}

void ProjectOptionsDialog::readKnownLinksOptions(
    project::ProjectOptions &options) {
  // The link list is taken line by line from the text box.
  options.startList = fieldLines(m_list->toPlainText());
  options.referer = shell::coreText(m_referer->text());
  options.updateFiles = m_updateFiles->isChecked();
  options.downloadAllFiles = true;
}

bool ProjectOptionsDialog::readSiteOptions(project::ProjectOptions &options) {
  auto depth = numberField(m_depth, m_depthLabel);
  if (!depth)
    return false;
  // The depth is stored as text made from the checked number.
  options.scanLevel = std::to_string(*depth);
  options.downloadAllFiles = m_allFiles->isChecked();
  // Category lists and sizes are read only for filtered downloads; with all files they stay as
  // `options` holds them.
  if (!options.downloadAllFiles && !readCategoryOptions(options))
    return false;
  // The start address is normalized before it is stored, and the field shows the normalized form
  // afterwards.
  const project::NormalizedStartAddress start =
      project::normalizeStartAddress(shell::coreText(m_start->text()));
  options.typedStartAddress = start.url;
  options.onlyFromSite = m_onlySite->isChecked();
  // The ignore list keeps every line, empty ones included.
  options.ignoreList = fieldLines(m_ignore->toPlainText());
  options.requiredList =
      project::normalizedRequiredList(fieldLines(m_required->toPlainText()));
  options.backgroundImages = m_background->isChecked();
  options.scanOnDeep = m_deeper->isChecked();
  options.findEmails = m_emails->isChecked();
  options.localizeLinks = m_localize->isChecked();
  options.parseSwf = m_flash->isChecked();
  options.openStartPage = m_startPage->isChecked();
  // The fields show what is written: the normalized start and required list.
  m_start->setText(QString::fromStdString(start.url));
  QStringList required;
  for (const std::string &line : options.requiredList)
    required << QString::fromStdString(line);
  m_required->setPlainText(required.join('\n'));
  return true;
}

bool ProjectOptionsDialog::readCategoryOptions(
    project::ProjectOptions &options) {
  for (int c = 0; c < 6; ++c) {
    CategoryPage &page = m_categories[static_cast<std::size_t>(c)];
    // Each list item is followed by ";". For example, items gif and png give "gif;png;", the same
    // form as the built-in lists.
    std::string list;
    for (int i = 0; i < page.list->count(); ++i)
      list += shell::coreText(page.list->item(i)->text()) + ";";
    options.typeLists[c] = list;
    // A size limit counts only where its box is ticked.
    const bool chosen = page.chosenSizes->isChecked();
    // With its box unticked, a limit is neither checked nor set, so a bad number in a disabled
    // field does not block writing.
    if (chosen && page.minBox->isChecked()) {
      auto min = numberField(page.minSize, nullptr);
      if (!min)
        return false;
      options.minSizes[c] = *min;
    }
    if (chosen && page.maxBox->isChecked()) {
      auto max = numberField(page.maxSize, nullptr);
      if (!max)
        return false;
      options.maxSizes[c] = *max;
    }
  }
  return true;
}

} // namespace korvex::dialogs
