/*
 * Builds TForm16: two non-editable lists filled in the order of `choices`, with captions looked up
 * by entry number in one language section. Both lists start with nothing chosen, and OK becomes
 * enabled only once each has a selection. source() and target() map the selected index back into
 * the dialog's own copy of `choices`, so callers get the raw entry rather than the converted
 * display text.
 */
#include "shell/ui/recode_dialog.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"
#include "shell/ui/display_text.h"

namespace korvex::shell {
namespace {

// The language section for all of this dialog's captions.
constexpr int kSection = 13;  // "decode"

using dialogs::named;

}  // namespace

RecodeDialog::RecodeDialog(const ProgramContext& context, const std::vector<std::string>& choices, QWidget* parent)
    : QDialog(parent), m_choices(choices) {
  using dialogs::captionText;
  auto caption = [&](int entry, const char* design) { return captionText(context, kSection, entry, design); };
  setObjectName("TForm16");
  setWindowTitle(caption(0, "Сменить кодировку скачанных документов"));
  auto* layout = new QVBoxLayout(this);
  auto* group = named(new QGroupBox(caption(1, "Укажите направление перекодировки"), this), "GroupBox1");
  auto* groupLayout = new QVBoxLayout(group);
  m_source = named(new QComboBox(group), "ComboBox1");
  m_target = named(new QComboBox(group), "ComboBox2");
  for (QComboBox* list : {m_source, m_target}) {
    list->setEditable(false);
    for (const std::string& choice : choices) list->addItem(displayText(choice, context.languageName));
    // No code page is preselected, so the user must pick both.
    list->setCurrentIndex(-1);
  }
  groupLayout->addWidget(named(new QLabel(caption(2, "Выберите исходную кодировку"), group), "Label1"));
  groupLayout->addWidget(m_source);
  groupLayout->addWidget(named(new QLabel(caption(3, "Выберите новую кодировку"), group), "Label2"));
  groupLayout->addWidget(m_target);
  layout->addWidget(group);
  // The note has no design text; only a language entry fills it.
  auto* note = named(new QLabel(caption(4, ""), this), "Label3");
  note->setWordWrap(true);
  layout->addWidget(note);
  const dialogs::OkCancelRow buttons = dialogs::buildOkCancelRow(
      this, caption(5, "Ок"), caption(6, "Отмена"), dialogs::EnterOnCancel::PressesCancel, "Button1", "Button2");
  m_ok = buttons.ok;
  layout->addLayout(buttons.row);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
  // OK closes the dialog only once both code pages are chosen.
  for (QComboBox* list : {m_source, m_target})
    connect(list, &QComboBox::currentIndexChanged, this, [this] { updateOk(); });
  // Run once here so OK starts disabled.
  updateOk();
}

void RecodeDialog::updateOk() { m_ok->setEnabled(m_source->currentIndex() >= 0 && m_target->currentIndex() >= 0); }

std::string RecodeDialog::source() const {
  int i = m_source->currentIndex();
  // The index matches `choices` because both lists were filled in that order; no selection gives
  // an empty string.
  return i >= 0 ? m_choices[static_cast<std::size_t>(i)] : std::string();
}

std::string RecodeDialog::target() const {
  int i = m_target->currentIndex();
  return i >= 0 ? m_choices[static_cast<std::size_t>(i)] : std::string();
}

}  // namespace korvex::shell
