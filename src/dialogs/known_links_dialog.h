// TForm5, the known-links project dialog: the project file, the list of
// addresses (typed, imported from a text file or made by the generator page),
// referrer and log-in, and the creation date, user name and comment. Confirming
// writes the project file and its initial crawl state; the caller then opens
// the new project.
#pragma once

#include <optional>
#include <string>

#include "dialogs/project_creation_dialog.h"
#include "project/url_generator.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace korvex::dialogs {

class KnownLinksDialog : public ProjectCreationDialog {
  Q_OBJECT
public:
  // `context`, `ui` and `lastFolder` outlive the dialog; questions go through
  // `ui`.
  KnownLinksDialog(shell::ProgramContext &context, UserInterface &ui,
                   std::string &lastFolder, QWidget *parent = nullptr);

  // Prepares a showing: the default path, an empty list, "Ok" disabled, today's
  // date, the user's name, one numeric counter, nested sequence, page 1.
  void prepare(const QString &defaultPath);

private:
  struct CounterControls {
    QGroupBox *group = nullptr;
    QRadioButton *numeric = nullptr;
    QRadioButton *letters = nullptr;
    QLineEdit *start = nullptr;
    QLineEdit *end = nullptr;
    QLineEdit *step = nullptr;
    QLabel *startLabel = nullptr;
    QLabel *endLabel = nullptr;
    QLabel *stepLabel = nullptr;
    QComboBox *startLetter = nullptr;
    QComboBox *endLetter = nullptr;
  };
  QWidget *buildListPage();
  QWidget *buildGeneratorPage();
  CounterControls buildCounter(QWidget *parent, int number);
  void showCounterKind(const CounterControls &counter);
  void chooseCounterCount(bool two, bool tell);
  std::optional<project::UrlCounter>
  readCounter(const CounterControls &counter);
  void updateOkState();
  void importAddresses();
  void generate();
  void confirm();

  QPlainTextEdit *m_list = nullptr; // Memo1
  QLineEdit *m_referer = nullptr;   // tfXPEdit2
  QLineEdit *m_template = nullptr;       // Edit1
  QRadioButton *m_oneCounter = nullptr;  // XPRadioButton1
  QRadioButton *m_twoCounters = nullptr; // XPRadioButton2
  CounterControls m_counters[2];
  QGroupBox *m_sequence = nullptr;
  QRadioButton *m_nested = nullptr;     // XPRadioButton7
  QRadioButton *m_sideBySide = nullptr; // XPRadioButton8
};

} // namespace korvex::dialogs
