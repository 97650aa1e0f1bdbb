// TForm16, the re-encoding dialog: the source and the target code page, each picked
// from a list (no typing).
#pragma once

#include <QDialog>

#include <string>
#include <vector>

#include "shell/ui/program_context.h"

class QComboBox;
class QPushButton;

namespace korvex::shell {

class RecodeDialog : public QDialog {
  Q_OBJECT
 public:
  // `choices` fill both lists (8-bit names as the code page file holds them).
  RecodeDialog(const ProgramContext& context, const std::vector<std::string>& choices, QWidget* parent = nullptr);

  // The chosen entries, as they stand in `choices`.
  std::string source() const;
  std::string target() const;

 private:
  void updateOk();

  const std::vector<std::string> m_choices;
  QComboBox* m_source = nullptr;
  QComboBox* m_target = nullptr;
  QPushButton* m_ok = nullptr;
};

}  // namespace korvex::shell
