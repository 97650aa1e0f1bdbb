// TForm15, the project wizard: the kind of project first, then, for a site
// project, its file, start address, settings and the finish page, or for a
// known-links project its file, addresses and the finish page. Finishing writes
// the project like the single-page dialogs; the caller then opens it.
#pragma once

#include <QDialog>

#include <string>

#include "common/user_interface.h"
#include "shell/ui/program_context.h"

class QCheckBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;

namespace korvex::dialogs {

class ProjectWizard : public QDialog {
  Q_OBJECT
public:
  ProjectWizard(shell::ProgramContext &context, UserInterface &ui,
                std::string &lastFolder, QWidget *parent = nullptr);

  // Both paths at step 1, the kind page shown; `defaultPath` is what the file
  // page proposes.
  void prepare(const QString &defaultPath);
  const QString &createdPath() const { return m_createdPath; }
  // Set when the project was finished with the button that goes on to the
  // connection settings.
  bool connectionSettingsWanted() const { return m_connectionSettingsWanted; }

  void next();
  void back();

private:
  enum Page {
    KindPage,
    FilePage,
    AddressPage,
    SettingsPage,
    ListPage,
    FinishPage
  };
  // One builder a page; each makes its controls and wires its own buttons.
  QWidget *buildKindPage();
  QWidget *buildFilePage();
  QWidget *buildAddressPage();
  QWidget *buildSettingsPage();
  QWidget *buildListPage();
  QWidget *buildFinishPage();
  QHBoxLayout *buildStepButtons();
  bool sitePath() const;
  int &step() { return sitePath() ? m_siteStep : m_listStep; }
  void showPage(Page page);
  void showFinishPage(bool shown);
  void fillDepthLimit();
  void generate();
  void finish(bool thenConnectionSettings);
  bool onFinishPage() const;

  shell::ProgramContext &m_context;
  UserInterface &m_ui;
  std::string &m_lastFolder;
  QString m_defaultPath;
  QString m_createdPath;
  bool m_connectionSettingsWanted = false;
  int m_siteStep = 1;
  int m_listStep = 1;

  QStackedWidget *m_pages = nullptr;
  QRadioButton *m_site = nullptr;          // RadioButton1
  QRadioButton *m_list = nullptr;          // RadioButton2
  QLineEdit *m_path = nullptr;             // XPEdit1
  QLineEdit *m_address = nullptr;          // XPEdit3
  QLineEdit *m_depth = nullptr;            // XPEdit4
  QLineEdit *m_timeout = nullptr;          // XPEdit5
  QLineEdit *m_streams = nullptr;          // tfXPEdit2
  QCheckBox *m_onlySite = nullptr;         // CheckBox1
  QCheckBox *m_emails = nullptr;           // CheckBox7
  QPlainTextEdit *m_addresses = nullptr;   // Memo1
  QLineEdit *m_referer = nullptr;          // tfXPEdit1
  QLineEdit *m_template = nullptr;         // Edit1
  QLineEdit *m_from = nullptr;             // Edit_nach
  QLineEdit *m_to = nullptr;               // Edit_kon
  QLineEdit *m_step = nullptr;             // Edit_step
  QPushButton *m_back = nullptr;           // tfXPButton1
  QPushButton *m_next = nullptr;           // Button3
  QPushButton *m_cancelOrFinish = nullptr; // Button2
};

} // namespace korvex::dialogs
