#include "shell/ui/main_window.h"

namespace korvex::shell {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setObjectName("TForm1");
  setWindowTitle("Korvex");
  resize(800, 600);
}

}  // namespace korvex::shell
