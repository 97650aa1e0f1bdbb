// TForm17, the new-project chooser: a site project, a known-links project or
// the wizard.
#pragma once

#include <QDialog>

#include "shell/ui/program_context.h"

class QRadioButton;

namespace korvex::dialogs {

enum class NewProjectChoice { None, Site, KnownLinks, Wizard };

class NewProjectChooser : public QDialog {
  Q_OBJECT
public:
  explicit NewProjectChooser(const shell::ProgramContext &context,
                             QWidget *parent = nullptr);
  // The choice of an accepted dialog; None when cancelled.
  NewProjectChoice choice() const;

private:
  QRadioButton *m_choices[3] = {};
};

} // namespace korvex::dialogs
