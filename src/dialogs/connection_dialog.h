// The connection dialog TForm3: whether the program dials a NetworkManager connection
// (with attempts, pause and a list tried in turn) or the machine is already online, and
// the proxy with its log-in. Loads from and saves to the section "save internet
// settings" of korvex.ini; the proxy password is stored only in protected form.
#pragma once

#include <QDialog>

#include "common/user_interface.h"
#include "net/dialler.h"
#include "net/system_proxy.h"
#include "settings/connection_settings.h"
#include "shell/ui/program_context.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;

namespace korvex::dialogs {

inline constexpr int kLanguageSectionConnect = 4;

class ConnectionDialog : public QDialog {
  Q_OBJECT
 public:
  // `settings` are the program's connection settings in memory; `dialler` lists the
  // entries (may be null). All outlive the dialog. Interface thread only.
  ConnectionDialog(shell::ProgramContext& context, UserInterface& ui, settings::ConnectionSettings& settings,
                   net::Dialler* dialler, QWidget* parent = nullptr);

  // Where the import button looks for the desktop's proxy (tests give fakes).
  void setSystemProxySources(net::EnvironmentReader environment, net::GsettingsReader gsettings);

  // The command: captions, the file's settings, the phone book, shown modally.
  int openFromCommand();
  // Captions from language section 4.
  void applyLanguage();
  // The controls from the file (when it keeps the settings) or from memory, and the
  // phone book.
  void load();
  // OK: false (the dialog stays open) when a number field is empty or saving failed.
  bool save();
  // Fills the proxy host and port from the desktop's setting, or says there is none.
  void importSystemProxy();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The dialling page: the choice, the entry to dial, the list tried in turn and
  // the attempts and pause.
  QWidget* buildConnectionPage();
  void addEntryChooser(QWidget* page, QVBoxLayout* layout);
  void addDialList(QWidget* page, QVBoxLayout* layout);
  QGridLayout* buildDialNumbers(QWidget* page);
  QWidget* buildProxyPage();
  QString text(int entry) const;
  void fillPhoneBook();
  void chooseExisting(bool existing);
  void enableProxy(bool on);
  void showProxy(const settings::ConnectionSettings& s);
  bool numberFieldEmpty() const;
  void moveSelected(int step);

  shell::ProgramContext& m_context;
  UserInterface& m_ui;
  settings::ConnectionSettings& m_settings;
  net::Dialler* m_dialler;
  net::EnvironmentReader m_environment;
  net::GsettingsReader m_gsettings;

  QTabWidget* m_pages = nullptr;
  QRadioButton* m_dials = nullptr;
  QRadioButton* m_existing = nullptr;
  QComboBox* m_entry = nullptr;
  QCheckBox* m_allKinds = nullptr;
  QLabel* m_phoneBookNote = nullptr;
  QListWidget* m_list = nullptr;
  QLineEdit* m_attempts = nullptr;
  QLineEdit* m_interval = nullptr;
  QCheckBox* m_skipCheck = nullptr;
  QCheckBox* m_useProxy = nullptr;
  QLineEdit* m_proxyName = nullptr;
  QLineEdit* m_proxyPort = nullptr;
  QLineEdit* m_proxyLogin = nullptr;
  QLineEdit* m_proxyPassword = nullptr;
};

}  // namespace korvex::dialogs
