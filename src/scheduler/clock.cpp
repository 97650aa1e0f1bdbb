/*
 * Converts between the C time library and LocalTime. The system clock reads the local wall time,
 * and the two formatters turn a LocalTime into the date and time-of-day texts that the scheduler
 * compares and stores.
 */
#include "scheduler/clock.h"

#include <cstdio>
#include <ctime>

namespace korvex::scheduler {

LocalTime SystemClock::now() const {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  ::localtime_r(&t, &tm);
  // tm counts years from 1900 and months from 0, so both are shifted back to calendar numbers.
  return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string formatShortDate(const LocalTime& time) {
  std::tm tm{};
  tm.tm_year = time.year - 1900;
  tm.tm_mon = time.month - 1;
  tm.tm_mday = time.day;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  char buffer[64];
  // strftime returns 0 when the text does not fit the buffer, which gives an empty string here.
  std::size_t n = std::strftime(buffer, sizeof buffer, "%x", &tm);
  return std::string(buffer, n);
}

std::string formatTimeOfDay(const LocalTime& time) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d", time.hour % 100, time.minute % 100);
  return buffer;
}

}  // namespace korvex::scheduler
