// Date values and the calendar: a date value counts days since 1899-12-30
// 00:00 UTC with the time of day as the fraction (25569 is 1970-01-01). The
// calendar routines take date values apart into fields and put fields back
// together, as local time or as UTC after the process-wide time-zone mode.
#pragma once

#include <cstdint>
#include <ctime>

// The last second the calendar accepts: 3000-12-31 23:59:59 UTC. The first
// is 1970-01-01 00:00:00 UTC (second 0).
inline constexpr int64_t kDateLastSecond = 32535215999;
// 1970-01-01 00:00 UTC as a date value.
inline constexpr double kDateEpoch = 25569.0;

// Truncates toward zero; values past the 64-bit range give the nearest end.
int64_t Date_ToSeconds(double date);
// The half second makes the truncation on the way back land on the same second.
double Date_FromSeconds(int64_t seconds);

// false when the second count lies outside 1970..3000 or the platform
// refuses it; `fields` is then left as it was.
bool Date_TakeApartSeconds(int64_t seconds, std::tm* fields);
bool Date_TakeApart(double date, std::tm* fields);
// The fields (normalised by the platform, daylight saving decided by it)
// as a second count; -1 when the result falls outside 1970..3000.
int64_t Date_PutTogether(std::tm fields);

// true: fields are UTC; false (the start): local time.
void Date_SetUTC(bool utc);
bool Date_IsUTC();

bool Date_IsLeapYear(int64_t year);
// Days in the month (1 to 12) of the year; 0 for a month outside 1 to 12.
int32_t Date_DaysInMonth(int64_t year, int32_t month);
// Seconds since the start of the year for the fields (month 1 to 12),
// counted in 32 bits without sign as the of-year built-ins read it; 0 for a
// negative year.
uint32_t Date_SecondOfYear(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
