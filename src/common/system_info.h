// What the creating commands write about their moment and their user: today's
// date in the locale's short format and the name of the logged-in user.
#pragma once

#include <string>

namespace korvex {

// Today's date as strftime "%x" writes it in the user's locale.
std::string todayShortDate();
// The date `year`-`month`-`day` (month 1..12) in the same format.
std::string shortDate(int year, int month, int day);
// The login name of the user running the program ("" when it cannot be found).
std::string loginUserName();

} // namespace korvex
