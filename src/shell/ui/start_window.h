// The start window TForm12, shown once after start-up: pictures for the project wizard,
// opening a project, the recent projects and the program settings, a hint line, and
// "do not show this window again".
#pragma once

#include <QDialog>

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
  QLabel* m_hint = nullptr;
};

}  // namespace korvex::shell
