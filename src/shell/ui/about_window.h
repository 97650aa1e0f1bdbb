// The about window TForm9: the program's name, version and what it can do, shown beside
// the main window (not modal) and closed with its OK button.
#pragma once

#include <QDialog>

#include "shell/ui/program_context.h"

namespace korvex::shell {

class AboutWindow : public QDialog {
  Q_OBJECT
 public:
  AboutWindow(ProgramContext& context, QWidget* parent = nullptr);
  // Captions of section 7 ("form_about"), the feature list and the version line.
  void applyLanguage();
  // Captions, then shown without blocking the main window.
  void showAbout();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  ProgramContext& m_context;
};

}  // namespace korvex::shell
