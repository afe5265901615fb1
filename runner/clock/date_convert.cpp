/*
 * Converts between date values, second counts and calendar fields. A date value becomes whole
 * seconds first, and only seconds within the accepted range reach the platform's calendar. One
 * process-wide flag picks UTC or local time for both directions.
 */
#include "runner/clock/date_convert.h"

#include <cmath>

#include "platform/kernel/clock.h"
#include "runner/clock/calendar.h"

namespace date_convert {

// Must not change between taking a date apart and putting it back, or the result shifts by the
// zone's offset.
bool s_utc = false;

constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace date_convert

using namespace date_convert;

int64_t Date_ToSeconds(double date)
{
    const double seconds = (date - kDateEpoch) * 86400.0;
    // NaN fails both range tests below and would reach the undefined cast; -1 is a count the
    // calendar refuses.
    if (std::isnan(seconds)) return -1;
    // Beyond +-2^63 the conversion is undefined; anything that far out is
    // outside the calendar anyway.
    if (seconds >= 9.2e18) return INT64_MAX;
    if (seconds <= -9.2e18) return INT64_MIN;
    return static_cast<int64_t>(seconds);
}

double Date_FromSeconds(int64_t seconds) { return (static_cast<double>(seconds) + 0.5) / 86400.0 + kDateEpoch; }

bool Date_TakeApartSeconds(int64_t seconds, std::tm* fields)
{
    if (seconds < 0 || seconds > kDateLastSecond) return false;
    const std::time_t time = static_cast<std::time_t>(seconds);
    // A separate buffer keeps the caller's fields untouched if the platform fails.
    std::tm out{};
    if ((s_utc ? gmtime_r(&time, &out) : localtime_r(&time, &out)) == nullptr) return false;
    *fields = out;
    return true;
}

bool Date_TakeApart(double date, std::tm* fields) { return Date_TakeApartSeconds(Date_ToSeconds(date), fields); }

// Takes a copy because the platform normalises the fields in place.
int64_t Date_PutTogether(std::tm fields)
{
    // A flag left from a summer date would move a winter result by an hour.
    fields.tm_isdst = -1;
    const std::time_t time = s_utc ? timegm(&fields) : mktime(&fields);
    const int64_t seconds = static_cast<int64_t>(time);
    // Also catches the platform's own failure value, -1.
    if (seconds < 0 || seconds > kDateLastSecond) return -1;
    return seconds;
}

void Date_SetUTC(bool utc) { s_utc = utc; }
bool Date_IsUTC() { return s_utc; }

bool Date_IsLeapYear(int64_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t Date_DaysInMonth(int64_t year, int32_t month)
{
    if (month < 1 || month > 12) return 0;
    if (month == 2 && Date_IsLeapYear(year)) return 29;
    return kMonthDays[month - 1];
}

uint32_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second)
{
    if (year < 0) return 0;
    uint32_t days = static_cast<uint32_t>(day) - 1u;
    // For 1 March 2024 this adds 31 and 29 to 0, giving 60 days or 5184000 seconds.
    for (int32_t m = 1; m < month && m <= 12; ++m) days += static_cast<uint32_t>(Date_DaysInMonth(year, m));
    // Wraps as a 32-bit count does.
    return ((days * 24u + static_cast<uint32_t>(hour)) * 60u + static_cast<uint32_t>(minute)) * 60u +
           static_cast<uint32_t>(second);
}

CalendarFields Date_CurrentTm()
{
    const std::time_t now = static_cast<std::time_t>(Clock_GetWallSeconds());
    std::tm fields{};
    if ((s_utc ? gmtime_r(&now, &fields) : localtime_r(&now, &fields)) == nullptr) fields = std::tm{};
    return {fields.tm_sec, fields.tm_min,  fields.tm_hour, fields.tm_mday,
            fields.tm_mon, fields.tm_year, fields.tm_wday};
}
