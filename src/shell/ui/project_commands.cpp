// The main window's commands that create and configure projects: the creating dialogs,
// the new-project chooser, the options dialog and drag and drop of an address.
#include "shell/ui/main_window.h"

namespace korvex::shell {

void MainWindow::openNewSiteProjectDialog(const QString& address) {
  (void)address;
  m_ui->showMessage(MessageKind::Information, "This command is not available yet.", MessageButtons::Ok);
}

}  // namespace korvex::shell
