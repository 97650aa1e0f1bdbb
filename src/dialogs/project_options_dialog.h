// TForm7, the project options dialog: a tree of sixteen nodes choosing the
// pages that show every setting of the open project, its statistics and its
// schedule. Opening loads the controls from the project file; "Ok" and
// "Применить" rewrite the file and put the new values into the open project and
// its queue.
#pragma once

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/user_interface.h"
#include "model/url_queue.h"
#include "project/project_settings.h"
#include "project/project_writer.h"
#include "shell/ui/program_context.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTreeWidget;

namespace korvex::project {
struct ProjectStatistics;
}

namespace korvex::dialogs {

inline constexpr int kOptionPages = 16;

class ProjectOptionsDialog : public QDialog {
  Q_OBJECT
public:
  // Everything passed in outlives the dialog. `wantedType` says whether an
  // address the required list adds counts as a file to fetch.
  ProjectOptionsDialog(shell::ProgramContext &context, UserInterface &ui,
                       project::ProjectSettings &project,
                       model::UrlQueue &queue,
                       std::function<bool(std::string_view)> wantedType,
                       QWidget *parent = nullptr);

  // Fills every control from the project file and the statistics from the
  // queue. False (after a message) when the file cannot be read.
  bool load();
  // "Ok" and "Применить" without closing: checks the numbers, rewrites the file
  // and updates the project and the queue. False (after a message naming the
  // field or the error) when nothing was written.
  bool applyChanges();
  // Shows page `node` (0..15) as the tree would.
  void showNode(int node);

private:
  struct CategoryPage {
    QWidget *page = nullptr;
    QLineEdit *edit = nullptr;
    QListWidget *list = nullptr;
    QGroupBox *extensions = nullptr;
    QGroupBox *sizes = nullptr;
    QRadioButton *allSizes = nullptr;
    QRadioButton *chosenSizes = nullptr;
    QCheckBox *minBox = nullptr;
    QCheckBox *maxBox = nullptr;
    QLineEdit *minSize = nullptr;
    QLineEdit *maxSize = nullptr;
    QLabel *minUnit = nullptr;
    QLabel *maxUnit = nullptr;
  };
  class FileValues; // the project file's values as the controls show them

  QTreeWidget *buildTree();
  QStackedWidget *buildPageStack();
  QHBoxLayout *buildDialogButtons();
  QWidget *buildGeneralPage();
  QWidget *buildLoginPage();
  QWidget *buildDownloadPage();
  // The check boxes below the download page's numbers, in their order.
  std::vector<QCheckBox *> buildDownloadChoices(QWidget *page);
  QWidget *buildFiltersPage();
  CategoryPage buildCategoryPage(int category);
  QGroupBox *buildExtensionGroup(CategoryPage &c, const QString &key,
                                 int category);
  QGroupBox *buildSizeGroup(CategoryPage &c, const QString &key, int category);
  QWidget *buildLinkFiltersPage();
  QWidget *buildSchedulePage();
  QWidget *buildStatisticsPage();
  QWidget *buildInfoPage();
  void updateSizeControls(const CategoryPage &page);
  void updateMorphing();
  // The steps of load(): one per group of pages that share a shape.
  void showKindControls();
  void loadSharedOptions(const FileValues &file);
  void loadKnownLinksOptions(const FileValues &file);
  void loadSiteOptions(const FileValues &file, bool startFetched);
  void loadCategoryPages(const FileValues &file, bool allFiles);
  void showStatistics(const project::ProjectStatistics &statistics);
  // The steps of applyChanges(): each reads its controls into `options`;
  // false (after a warning) when a number is not one.
  std::optional<long long> numberField(QLineEdit *edit, QLabel *label);
  bool readSharedOptions(project::ProjectOptions &options);
  void readKnownLinksOptions(project::ProjectOptions &options);
  bool readSiteOptions(project::ProjectOptions &options);
  bool readCategoryOptions(project::ProjectOptions &options);
  void loadSchedule();
  void resetSchedule();
  QString text(int section, int index) const;
  QString text(TextId id) const { return text(id.section, id.entry); }

  shell::ProgramContext &m_context;
  UserInterface &m_ui;
  project::ProjectSettings &m_project;
  model::UrlQueue &m_queue;
  std::function<bool(std::string_view)> m_wantedType;
  bool m_knownLinks = false;

  QTreeWidget *m_tree = nullptr;
  QLabel *m_header = nullptr;
  QStackedWidget *m_pages = nullptr;
  // General.
  QLabel *m_startLabel = nullptr;
  QLineEdit *m_start = nullptr; // XPEdit2
  QLabel *m_pathLabel = nullptr;
  QLineEdit *m_path = nullptr; // XPEdit1
  QLabel *m_listLabel = nullptr;
  QPlainTextEdit *m_list = nullptr; // Memo1
  QLabel *m_refererLabel = nullptr;
  QLineEdit *m_referer = nullptr;   // tfXPEdit8
  QCheckBox *m_onlySite = nullptr;  // CheckBox1
  QCheckBox *m_emails = nullptr;    // CheckBox7
  QCheckBox *m_startPage = nullptr; // CheckBox11
  QLabel *m_autosaveLabel = nullptr;
  QLineEdit *m_autosave = nullptr; // Edit2
  // Log-in.
  QLineEdit *m_login = nullptr;
  QLineEdit *m_password = nullptr;
  // Download.
  QLabel *m_depthLabel = nullptr;
  QLineEdit *m_depth = nullptr; // XPEdit4
  QLabel *m_depthUnit = nullptr;
  QLabel *m_timeoutLabel = nullptr;
  QLineEdit *m_timeout = nullptr; // XPEdit5
  QLabel *m_streamsLabel = nullptr;
  QLineEdit *m_streams = nullptr; // tfXPEdit1
  QLabel *m_browserLabel = nullptr;
  QComboBox *m_browser = nullptr;  // LMDComboBox1
  QCheckBox *m_morphing = nullptr; // CheckBox2
  QLabel *m_restartLabel = nullptr;
  QLineEdit *m_restart = nullptr;     // tfXPEdit5
  QCheckBox *m_updateFiles = nullptr; // CheckBox10
  QCheckBox *m_updateLinks = nullptr; // CheckBox3
  QCheckBox *m_background = nullptr;  // CheckBox4
  QCheckBox *m_banners = nullptr;     // CheckBox5
  QCheckBox *m_deeper = nullptr;      // CheckBox6
  QCheckBox *m_localize = nullptr;    // CheckBox8
  QCheckBox *m_flash = nullptr;       // CheckBox9
  QCheckBox *m_badCertificates = nullptr; // CheckBox12, [Accept bad certificates]
  // File filters.
  QRadioButton *m_allFiles = nullptr;      // RadioButton1
  QRadioButton *m_filteredFiles = nullptr; // RadioButton2
  QLineEdit *m_maxFileSize = nullptr;      // tfXPEdit3
  QLineEdit *m_minFileSize = nullptr;      // tfXPEdit2
  std::array<CategoryPage, 6> m_categories;
  // Link filters.
  QWidget *m_linkFilters = nullptr;
  QPlainTextEdit *m_ignore = nullptr;   // Memo3
  QPlainTextEdit *m_required = nullptr; // Memo4
  // Scheduler.
  QLabel *m_scheduleLabels[4] = {};
  QLabel *m_scheduleValues[4] = {};
  // Statistics: queued, downloaded, timed out, failed, refused, aborted, bytes.
  QLabel *m_statistics[7] = {};
  // Information.
  QLineEdit *m_date = nullptr;
  QLineEdit *m_user = nullptr;
  QPlainTextEdit *m_comment = nullptr;
};

} // namespace korvex::dialogs
