// The current date and time as the date built-ins read it.
#pragma once

#include <cstdint>

struct CalendarFields {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t dayOfMonth;
    int32_t month;  // 0 to 11
    int32_t yearsSince1900;
    int32_t dayOfWeek;  // 0 Sunday
};
// The current time, local or universal as the date settings say
// (date_set_timezone chooses).
CalendarFields Date_CurrentTm();
