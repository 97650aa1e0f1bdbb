/*
 * Shows three radio buttons for how a new project should start and maps the checked one back to a
 * NewProjectChoice after the dialog closes. The constructor captions every control through
 * captionText, using section kSection and entries 0 to 6. It checks the first button, wires Ok to
 * accept and the second button to reject, and choice() then reads result() together with the
 * buttons.
 */
#include "dialogs/new_project_chooser.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/dialog_support.h"

namespace korvex::dialogs {
namespace {

constexpr int kSection = 12; // "create_pr"

} // namespace

NewProjectChooser::NewProjectChooser(const shell::ProgramContext &context,
                                     QWidget *parent)
    : QDialog(parent) {
  setObjectName("TForm17");
  setWindowTitle(captionText(context, kSection, 0, "Korvex"));
  auto *layout = new QVBoxLayout(this);
  auto *group = new QGroupBox(
      captionText(context, kSection, 1, "Что вы хотите сделать?"), this);
  group->setObjectName("GroupBox1");
  auto *groupLayout = new QVBoxLayout(group);
  const char *designs[3] = {"Скачать веб-сайт целиком или частично",
                            "Скачать документы по известным ссылкам",
                            "Запустить мастер создания проекта"};
  // Entries 2, 3 and 4 caption the buttons in order. The index also sets the names RadioButton1 to
  // RadioButton3, and choice() depends on this order: index 1 means KnownLinks and index 2 means
  // Wizard.
  for (int i = 0; i < 3; ++i) {
    m_choices[i] = new QRadioButton(
        captionText(context, kSection, 2 + i, designs[i]), group);
    m_choices[i]->setObjectName(QString("RadioButton%1").arg(i + 1));
    groupLayout->addWidget(m_choices[i]);
  }
  // All three buttons share one group, so they stay exclusive. Checking the first here means an
  // accepted dialog reports Site when the user changes nothing.
  m_choices[0]->setChecked(true);
  layout->addWidget(group);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *ok = new QPushButton(captionText(context, kSection, 5, "Ok"), this);
  ok->setObjectName("Button1");
  ok->setDefault(true);
  auto *cancel =
      new QPushButton(captionText(context, kSection, 6, "Отмена"), this);
  cancel->setObjectName("Button2");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

NewProjectChoice NewProjectChooser::choice() const {
  // Any result other than Accepted, such as the second button's reject, gives None whichever
  // button is checked.
  if (result() != QDialog::Accepted)
    return NewProjectChoice::None;
  if (m_choices[1]->isChecked())
    return NewProjectChoice::KnownLinks;
  if (m_choices[2]->isChecked())
    return NewProjectChoice::Wizard;
  // Reached when neither of the other two buttons is checked, which is the case for the first
  // button.
  return NewProjectChoice::Site;
}

} // namespace korvex::dialogs
