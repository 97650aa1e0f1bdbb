// TForm6, the scheduler dialog: the start date, the start and stop times and whether the
// computer is switched off after the scheduled run.
#pragma once

#include <QDialog>

#include "scheduler/clock.h"
#include "scheduler/schedule_file.h"
#include "shell/ui/program_context.h"

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace korvex::shell {

class SchedulerDialog : public QDialog {
  Q_OBJECT
 public:
  // Shows `fields`, the date field set to `today`.
  SchedulerDialog(const ProgramContext& context, const scheduler::ScheduleEntry& fields,
                  const scheduler::LocalTime& today, QWidget* parent = nullptr);

  // The fields as the scheduler file stores them: the date in the short date format,
  // the times as typed.
  scheduler::ScheduleEntry fields() const;

 private:
  void updateOk();

  QDateEdit* m_date = nullptr;
  QLineEdit* m_start = nullptr;
  QLineEdit* m_stop = nullptr;
  QCheckBox* m_powerOff = nullptr;
  QPushButton* m_ok = nullptr;
};

}  // namespace korvex::shell
