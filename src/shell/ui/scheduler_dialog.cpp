/*
 * Builds TForm6: a date picker started at `today`, start and stop time fields filled from
 * `fields`, and a power-off box. OK is enabled only while both time fields hold text, and Enter in
 * either field accepts only then. fields() gathers the inputs into a ScheduleEntry, with the
 * chosen day formatted by formatShortDate and the times as typed.
 */
#include "shell/ui/scheduler_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "dialogs/dialog_rows.h"
#include "dialogs/dialog_support.h"

namespace korvex::shell {
namespace {

// The language section for all of this dialog's captions.
constexpr int kSection = 6;  // "form_scheduler"

using dialogs::named;

}  // namespace

SchedulerDialog::SchedulerDialog(const ProgramContext& context, const scheduler::ScheduleEntry& fields,
                                 const scheduler::LocalTime& today, QWidget* parent)
    : QDialog(parent) {
  using dialogs::captionText;
  auto caption = [&](int entry, const char* design) { return captionText(context, kSection, entry, design); };
  setObjectName("TForm6");
  setWindowTitle(caption(0, "Планировщик заданий"));
  auto* layout = new QVBoxLayout(this);

  auto* form = new QFormLayout;
  // Only the day of `today` is used; its time parts are ignored.
  m_date = named(new QDateEdit(QDate(today.year, today.month, today.day), this), "DateTimePicker1");
  m_date->setCalendarPopup(true);
  // Only digits, ":" and the editing keys reach the time fields.
  auto* timeChars = new QRegularExpressionValidator(QRegularExpression("[0-9:]*"), this);
  m_start = named(new QLineEdit(QString::fromStdString(fields.startTime), this), "XPEdit2");
  m_stop = named(new QLineEdit(QString::fromStdString(fields.stopTime), this), "tfXPEdit1");
  for (QLineEdit* time : {m_start, m_stop}) {
    time->setValidator(timeChars);
    // Five characters hold exactly one HH:MM time.
    time->setMaxLength(5);
    time->setPlaceholderText("HH:MM");
  }
  form->addRow(named(new QLabel(caption(1, "Дата запуска проекта:"), this), "XPSectionLabel4"), m_date);
  form->addRow(named(new QLabel(caption(2, "Время запуска проекта:"), this), "XPSectionLabel1"), m_start);
  form->addRow(named(new QLabel(caption(9, "Время завершения проекта:"), this), "XPSectionLabel2"), m_stop);
  layout->addLayout(form);
  m_powerOff =
      named(new QCheckBox(caption(6, "После завершения задания выключить питание компьютера"), this), "CheckBox1");
  m_powerOff->setChecked(fields.powerOff);
  layout->addWidget(m_powerOff);
  auto* note = named(new QLabel(caption(7, "Все поля обязательны для заполнения."), this), "Label5");
  note->setWordWrap(true);
  layout->addWidget(note);

  const dialogs::OkCancelRow buttons =
      dialogs::buildOkCancelRow(this, "OK", caption(8, "Отмена"), dialogs::EnterOnCancel::PressesCancel);
  m_ok = buttons.ok;
  layout->addLayout(buttons.row);
  connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(buttons.cancel, &QPushButton::clicked, this, &QDialog::reject);
  for (QLineEdit* time : {m_start, m_stop}) {
    connect(time, &QLineEdit::textChanged, this, [this] { updateOk(); });
    connect(time, &QLineEdit::returnPressed, this, [this] {
      // Enter is ignored while OK is disabled, so an empty time field cannot be accepted this way.
      if (m_ok->isEnabled()) accept();
    });
  }
  updateOk();
}

void SchedulerDialog::updateOk() { m_ok->setEnabled(!m_start->text().isEmpty() && !m_stop->text().isEmpty()); }

scheduler::ScheduleEntry SchedulerDialog::fields() const {
  const QDate date = m_date->date();
  // The time parts are zeroed; the short date carries only the day.
  scheduler::LocalTime day{date.year(), date.month(), date.day(), 0, 0, 0};
  return scheduler::ScheduleEntry{scheduler::formatShortDate(day), m_start->text().toStdString(),
                                  m_stop->text().toStdString(), m_powerOff->isChecked()};
}

}  // namespace korvex::shell
