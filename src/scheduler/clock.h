// The scheduler's view of the time of day and the date, behind an interface so that tests
// can drive a whole scheduled run with a clock they set by hand.
#pragma once

#include <string>

namespace korvex::scheduler {

// A local calendar time (month 1-12, day 1-31, hour 0-23).
struct LocalTime {
  int year = 2000;
  int month = 1;
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalTime now() const = 0;
};

// The computer's local time.
class SystemClock : public Clock {
 public:
  LocalTime now() const override;
};

// A clock that shows whatever it was last set to.
class ManualClock : public Clock {
 public:
  explicit ManualClock(LocalTime time = {}) : m_time(time) {}
  LocalTime now() const override { return m_time; }
  void set(LocalTime time) { m_time = time; }
  void setTimeOfDay(int hour, int minute, int second = 0) {
    m_time.hour = hour;
    m_time.minute = minute;
    m_time.second = second;
  }

 private:
  LocalTime m_time;
};

// The date in the system's short date format (the locale's, as strftime's "%x" gives it):
// the text the scheduler dialog's date field shows and the scheduler file stores.
std::string formatShortDate(const LocalTime& time);

// The time of day as HH:MM on the 24-hour clock, with a leading zero.
std::string formatTimeOfDay(const LocalTime& time);

}  // namespace korvex::scheduler
