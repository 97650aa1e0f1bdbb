// The start window TForm12, shown once after start-up: pictures for the project wizard,
// opening a project, the recent projects, the program settings and the history of
// changes, a hint line, and "do not show this window again".
#pragma once

#include <QDialog>

#include <QUrl>

#include <functional>

#include "shell/ui/program_context.h"

class QLabel;
class QToolButton;

namespace korvex::shell {

// What the start window was closed with.
enum StartChoice { kStartWizard = 1, kStartOpen = 2, kStartRecent = 3, kStartNothing = 6 };

class StartWindow : public QDialog {
  Q_OBJECT
 public:
  // `openSettings` runs for the settings picture; the window stays open meanwhile.
  StartWindow(ProgramContext& context, std::function<void()> openSettings, QWidget* parent = nullptr);
  // Captions of section 10 ("form_start").
  void applyLanguage();
  // How the history picture opens the list of changes (the desktop's program for text);
  // without it the picture says it cannot.
  void setFileOpener(std::function<bool(const QUrl&)> open) { m_openFile = std::move(open); }
  // The list of changes in the interface language: history_ru.txt for Russian,
  // history_eng.txt otherwise, in the program's data folder.
  QString historyPath() const;
  void showHistory();
  // Shows the window modally; writes "start window" false when its box is ticked.
  // Returns the StartChoice.
  int choose();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QString text(int entry) const;
  QString text(TextId id) const;

  ProgramContext& m_context;
  std::function<void()> m_openSettings;
  std::function<bool(const QUrl&)> m_openFile;
  QLabel* m_hint = nullptr;
};

}  // namespace korvex::shell
