/*
 * Turns date text into seconds from 1970-01-01 UTC and seconds back into ISO-style text.
 * ParseDateText checks the fields from left to right and returns a message naming the first
 * problem. ParseDateTextOrLocale falls back to the locale's short formats when that fails. Both
 * build their result through CalendarSeconds and DaysFromCivil, and DateText undoes this with
 * CivilFromDays. No state is shared between calls.
 */
#include "core/datetext.h"

#include "core/numtext.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar
// (H. Hinnant's days_from_civil), exact for every year a date axis takes.
int64_t DaysFromCivil(int64_t Y, int M, int D)
{
    // January and February count as months of the year before, so the leap day ends the counted
    // year; for 1970-01-01 this gives Y 1969, Era 4, YoE 369, DoY 306, DoE 135080, and the result
    // is 0.
    Y -= M <= 2;
    // Integer division truncates toward zero, so negative years are shifted first to round the era
    // down.
    const int64_t Era = (Y >= 0 ? Y : Y - 399) / 400;
    const int64_t YoE = Y - Era * 400;
    const int64_t DoY = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
    const int64_t DoE = YoE * 365 + YoE / 4 - YoE / 100 + DoY;
    return Era * 146097 + DoE - 719468;
}

void CivilFromDays(int64_t Z, int64_t& Y, int& M, int& D)
{
    Z += 719468;
    // Shifts negative day counts the same way, so days before the start of an era still fall in
    // the era below.
    const int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const int64_t DoE = Z - Era * 146097;
    const int64_t YoE = (DoE - DoE / 1460 + DoE / 36524 - DoE / 146096) / 365;
    const int64_t DoY = DoE - (365 * YoE + YoE / 4 - YoE / 100);
    const int64_t MP = (5 * DoY + 2) / 153;
    D = int(DoY - (153 * MP + 2) / 5 + 1);
    M = int(MP < 10 ? MP + 3 : MP - 9);
    // Adds one to the year for January and February, undoing the March-based count.
    Y = YoE + Era * 400 + (M <= 2);
}

int DaysInMonth(int Year, int Month)
{
    static const int Days[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // Gregorian rule: 1900 is no leap year, but 2000 is.
    const bool Leap = (Year % 4 == 0 && Year % 100 != 0) || Year % 400 == 0;
    return Month == 2 && Leap ? 29 : Days[Month - 1];
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

// Exactly Count digits at Text[At], moving At past them.
bool Digits(std::string_view Text, size_t& At, int Count, int& V)
{
    // At moves only on success; a non-digit leaves V holding the digits read so far.
    if (At + size_t(Count) > Text.size())
        return false;
    V = 0;
    for (int i = 0; i < Count; ++i) {
        const char C = Text[At + size_t(i)];
        if (!IsDigit(C))
            return false;
        V = V * 10 + (C - '0');
    }
    At += size_t(Count);
    return true;
}

std::string_view Trimmed(std::string_view T)
{
    while (!T.empty() && (T.front() == ' ' || T.front() == '\t'))
        T.remove_prefix(1);
    while (!T.empty() && (T.back() == ' ' || T.back() == '\t'))
        T.remove_suffix(1);
    return T;
}

constexpr double SecondsPerDay = 86400.0;
// The years DateText writes as dates, 0000 to 9999; seconds outside them are written as numbers.
constexpr double FirstSecond = -62167219200.0; // 0000-01-01T00:00:00
constexpr double EndSecond = 253402300800.0; // 10000-01-01T00:00:00

} // namespace

double CalendarSeconds(int Year, int Month, int Day, int Hour, int Minute, double Second)
{
    // No range check is made here, and Second may carry a fraction; 2020-03-15 12:30 gives 18336
    // days, so 1584230400 + 45000 = 1584275400.
    return double(DaysFromCivil(Year, Month, Day)) * SecondsPerDay + Hour * 3600.0 + Minute * 60.0 + Second;
}

bool ParseDateText(std::string_view Text, double& Seconds, std::string& Problem)
{
    const std::string_view T = Trimmed(Text);
    const std::string Quoted = "\"" + std::string(T) + "\"";
    const auto Fail = [&](const std::string& Why) {
        Problem = Quoted + " is no date: " + Why;
        return false;
    };
    const std::string Forms = "type it as 2020, 2020-03, 2020-03-15 or 2020-03-15 12:30.";
    if (T.empty()) {
        Problem = "A date is missing: " + Forms;
        return false;
    }
    size_t At = 0;
    int Year = 0, Month = 1, Day = 1, Hour = 0, Minute = 0;
    double Second = 0.0;
    // A fifth digit is refused, so "20201" fails with the year message.
    if (!Digits(T, At, 4, Year) || (At < T.size() && IsDigit(T[At])))
        return Fail("it needs a year of four digits first; " + Forms);
    if (At < T.size() && T[At] == '-') {
        ++At;
        if (!Digits(T, At, 2, Month))
            return Fail("the month needs two digits (2020-03); " + Forms);
        // The month is checked first because DaysInMonth indexes its table with it.
        if (Month < 1 || Month > 12)
            return Fail("the month must be 01 to 12.");
        if (At < T.size() && T[At] == '-') {
            ++At;
            if (!Digits(T, At, 2, Day))
                return Fail("the day needs two digits (2020-03-05); " + Forms);
            const int Last = DaysInMonth(Year, Month);
            if (Day < 1 || Day > Last)
                return Fail("the day must be 01 to " + std::to_string(Last) + " in "
                    + std::string(T.substr(0, 7)) + ".");
            if (At < T.size() && (T[At] == 'T' || T[At] == 't' || T[At] == ' ')) {
                ++At;
                // The comma expression steps past the colon only after the hours and the colon
                // have been found.
                if (!Digits(T, At, 2, Hour) || At >= T.size() || T[At] != ':'
                    || (++At, !Digits(T, At, 2, Minute)))
                    return Fail("the time needs hours and minutes of two digits each (12:30).");
                // Only upper limits are checked, because parsed digits are never negative.
                if (Hour > 23)
                    return Fail("the hour must be 00 to 23.");
                if (Minute > 59)
                    return Fail("the minute must be 00 to 59.");
                if (At < T.size() && T[At] == ':') {
                    ++At;
                    int Whole = 0;
                    if (!Digits(T, At, 2, Whole))
                        return Fail("the seconds need two digits (12:30:05).");
                    if (Whole > 59)
                        return Fail("the second must be 00 to 59.");
                    Second = Whole;
                    if (At < T.size() && (T[At] == '.' || T[At] == ',')) {
                        ++At;
                        double Scale = 0.1;
                        const size_t From = At;
                        // Each fraction digit adds a tenth of the one before, and there is no
                        // limit on the number of digits.
                        for (; At < T.size() && IsDigit(T[At]); ++At, Scale /= 10)
                            Second += (T[At] - '0') * Scale;
                        if (At == From)
                            return Fail("a fraction of a second needs digits after its separator.");
                    }
                }
                // A trailing Z is taken only after a time, so "2020-03-15Z" is left over and
                // fails.
                if (At < T.size() && (T[At] == 'Z' || T[At] == 'z'))
                    ++At;
            }
        }
    }
    // Any offset such as "+02:00" ends up here.
    if (At != T.size())
        return Fail("\"" + std::string(T.substr(At)) + "\" is left over; " + Forms
            + " Dates are UTC: a time zone other than Z is not taken.");
    Seconds = CalendarSeconds(Year, Month, Day, Hour, Minute, Second);
    return true;
}

bool ParseDateTextOrLocale(
    std::string_view Text, const QLocale& Locale, double& Seconds, std::string& Problem)
{
    // The ISO form comes first; if the locale also fails, its Problem text is what the caller
    // gets.
    if (ParseDateText(Text, Seconds, Problem))
        return true;
    const QString Q = QString::fromUtf8(Text.data(), qsizetype(Text.size())).trimmed();
    // A two-digit year of the short format is read as Qt reads it (19xx);
    // a digitized plot is far likelier to show 1950 to 2049.
    const auto Century = [](QDate D, const QString& Format) {
        // With "3/4/49" the year 1949 becomes 2049, while 50 stays 1950; four-digit formats are
        // left as read.
        if (D.isValid() && !Format.contains(QLatin1String("yyyy")) && D.year() < 1950)
            D = D.addYears(100);
        return D;
    };
    const QString DateTimeFormat = Locale.dateTimeFormat(QLocale::ShortFormat);
    // The date-time format is tried first, then the date alone at midnight.
    QDateTime DT = Locale.toDateTime(Q, DateTimeFormat);
    QDate D;
    QTime Time(0, 0);
    if (DT.isValid()) {
        D = Century(DT.date(), DateTimeFormat);
        Time = DT.time();
    } else {
        const QString DateFormat = Locale.dateFormat(QLocale::ShortFormat);
        D = Century(Locale.toDate(Q, DateFormat), DateFormat);
    }
    if (!D.isValid() || D.year() < 0 || D.year() > 9999)
        return false;
    Seconds = CalendarSeconds(
        D.year(), D.month(), D.day(), Time.hour(), Time.minute(), Time.second() + Time.msec() / 1000.0);
    // Clears the message left by the failed ISO attempt.
    Problem.clear();
    return true;
}

std::string DateText(double Seconds)
{
    // Rounds to whole seconds before the range check, so a fraction never appears in the text.
    const double Whole = std::nearbyint(Seconds);
    if (!std::isfinite(Whole) || Whole < FirstSecond || Whole >= EndSecond)
        return NumberText(Seconds, 15, ".");
    const int64_t S = int64_t(Whole);
    // Rounds the day down for negative seconds: -1 gives Days -1 and Rest 86399, which is
    // 1969-12-31T23:59:59.
    int64_t Days = S / 86400, Rest = S % 86400;
    if (Rest < 0) {
        Rest += 86400;
        --Days;
    }
    int64_t Y;
    int M, D;
    CivilFromDays(Days, Y, M, D);
    char Buf[32];
    // Midnight is written as a date alone, so a date typed without a time reads back unchanged.
    if (Rest == 0)
        std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02d", int(Y), M, D);
    else
        std::snprintf(Buf, sizeof Buf, "%04d-%02d-%02dT%02d:%02d:%02d", int(Y), M, D, int(Rest / 3600),
            int(Rest / 60 % 60), int(Rest % 60));
    return Buf;
}
