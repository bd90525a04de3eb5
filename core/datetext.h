#pragma once
// Dates and times as a date axis holds them: seconds since 1970-01-01 00:00
// UTC, a plain number the calibration maps linearly. Every date is UTC; no
// time zone or daylight saving time ever shifts a value read off a plot.
//
// Text in:  ISO 8601 as people type it: "2020", "2020-03", "2020-03-15",
//           "2020-03-15 12:30", "2020-03-15T12:30:45", "2020-03-15T12:30:45.25",
//           each optionally ended by "Z"; years 0000 to 9999. A missing month
//           or day is the first one, a missing time midnight.
// Text out: "2020-07-02T13:26:24", to the nearest second; a value at exactly
//           midnight as the date alone ("2020-07-02").

#include <string>
#include <string_view>

class QLocale;

// Reads Text into Seconds. On failure returns false and says why in Problem,
// naming the text ("\"2020-13-01\" is no date: the month must be 01 to 12.").
bool ParseDateText(std::string_view Text, double& Seconds, std::string& Problem);

// The same, and then the short date (or short date and time) of Locale as
// the window shows dates: what a user types into the window.
bool ParseDateTextOrLocale(
    std::string_view Text, const QLocale& Locale, double& Seconds, std::string& Problem);

// The ISO text of Seconds as described above. A value that is no number or
// lies outside the years 0000 to 9999 is written as its number of seconds.
std::string DateText(double Seconds);

// Seconds since 1970 of a calendar date and time (UTC); Month 1..12, Day
// 1..31, no checks.
double CalendarSeconds(int Year, int Month, int Day, int Hour = 0, int Minute = 0, double Second = 0.0);
