/*
 * Dates come out through strftime "%x" in the environment's time locale, for today's local time or
 * for a given year, month and day. The login name comes from the password entry of the real user
 * id, else from the USER variable, else is empty.
 */
#include "common/system_info.h"

#include <pwd.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <ctime>

namespace korvex {

namespace {

std::string formatShortDate(const std::tm &date) {
  char buffer[64];
  std::setlocale(LC_TIME, "");
  std::size_t n = std::strftime(buffer, sizeof buffer, "%x", &date);
  return std::string(buffer, n);
}

} // namespace

std::string todayShortDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return formatShortDate(local);
}

std::string shortDate(int year, int month, int day) {
  std::tm date{};
  date.tm_year = year - 1900;
  date.tm_mon = month - 1;
  date.tm_mday = day;
  // Noon, so that mktime's adjustment cannot move the date to another day.
  date.tm_hour = 12;
  std::mktime(&date); // fills the week day
  return formatShortDate(date);
}

std::string loginUserName() {
  if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_name)
    return pw->pw_name;
  if (const char *user = std::getenv("USER"))
    return user;
  return {};
}

} // namespace korvex
