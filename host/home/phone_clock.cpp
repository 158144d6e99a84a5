/*
 * Checks and reads a typed start time, moves it forward by elapsed milliseconds and words the
 * result as a time of day or a date. The calendar work goes through a single number, the days
 * since 1970-01-01: After converts the start to it, adds whole days and converts back, and
 * DateText derives the weekday from it. No state is kept between calls.
 */
#include "host/home/phone_clock.h"

#include <cstdio>

namespace home {

namespace {

const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

bool IsLeap(long long year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(long long year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long y, int m, int d) {
    // January and February count as the end of the year before, which puts the leap day last. For
    // 1970-01-01, y becomes 1969 and doy 306, and the result is 0.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void CivilFromDays(long long z, CivilTime* time) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // The corrections take out the leap days, so the last day of an era stays in its year: doe
    // 146096 gives 399, where a plain division by 365 gives 400.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    time->day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    time->month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    time->year = static_cast<int>(yoe + era * 400 + (time->month <= 2));
}

} // namespace

bool ParseCivilTime(const std::string& text, CivilTime* time) {
    CivilTime t;
    char separator = 0;
    int used = 0;
    if (text.size() != 16 ||
        std::sscanf(text.c_str(), "%4d-%2d-%2d%c%2d:%2d%n", &t.year, &t.month, &t.day, &separator, &t.hour, &t.minute,
                    &used) != 6 ||
        used != 16 || (separator != 'T' && separator != ' '))
        return false;
    for (std::size_t at : {4u, 7u, 13u})
        if (text[at] != (at == 13 ? ':' : '-')) return false;
    // %d also accepts a sign or leading blanks, so "2026-+1-05T09:41" gets this far and is refused
    // here.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != 4 && i != 7 && i != 10 && i != 13 && (text[i] < '0' || text[i] > '9')) return false;
    // The month's range is tested before DaysIn uses it as an index.
    if (t.year < 1970 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > DaysIn(t.year, t.month) || t.hour > 23 ||
        t.minute > 59)
        return false;
    *time = t;
    return true;
}

CivilTime After(const CivilTime& start, unsigned long long ms) {
    // The sum may pass midnight: 23:59 and 120000 ms make 86460 seconds, which is one day more and
    // 00:01.
    long long seconds = start.hour * 3600LL + start.minute * 60LL + start.second + static_cast<long long>(ms / 1000);
    CivilTime time;
    CivilFromDays(DaysFromCivil(start.year, start.month, start.day) + seconds / 86400, &time);
    seconds %= 86400;
    time.hour = static_cast<int>(seconds / 3600);
    time.minute = static_cast<int>(seconds / 60 % 60);
    time.second = static_cast<int>(seconds % 60);
    return time;
}

std::string ClockText(const CivilTime& time) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", time.hour % 24, time.minute % 60);
    return text;
}

std::string DateText(const CivilTime& time) {
    long long days = DaysFromCivil(time.year, time.month, time.day);
    // The remainder is negative before 1970, hence the 7 added: day -1 gives 3, Wednesday.
    int weekday = static_cast<int>(((days % 7) + 7 + 4) % 7); // 1970-01-01 was a Thursday
    return std::string(kWeekdays[weekday]) + ", " + std::to_string(time.day) + " " + kMonths[(time.month - 1) % 12];
}

} // namespace home
