// The phone's calendar clock: a start (the real local time, or --date) on
// which the emulated milliseconds are counted, as the status bar's time of
// day and the home screen's date show it.
#pragma once

#include <string>

namespace home {

struct CivilTime {
    int year = 2000;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// "YYYY-MM-DDTHH:MM" (or with a space for the T), a real date.
bool ParseCivilTime(const std::string& text, CivilTime* time);
// `start` and `ms` later.
CivilTime After(const CivilTime& start, unsigned long long ms);
// "09:41".
std::string ClockText(const CivilTime& time);
// "Tuesday, 22 December".
std::string DateText(const CivilTime& time);

} // namespace home
