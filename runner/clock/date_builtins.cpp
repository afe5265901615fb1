/*
 * Makes, shifts, reads, measures and compares the date values a script works with. Calendar work
 * follows one path: the argument is read, Date_TakeApart splits it into std::tm fields in the
 * current time-zone mode, the fields are read or changed, and PutTogether turns changed fields
 * back into a value. Small templates hold that path once, and the built-ins that share it supply
 * only a field, a reader or a key. Spans and the full date-time comparison use the raw numbers
 * instead, so the time-zone mode cannot alter them. An argument the call leaves out counts as 0.
 */
#include "runner/clock/date_builtins.h"

#include <climits>
#include <cmath>

#include "platform/kernel/clock.h"
#include "runner/clock/date_convert.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

namespace date_builtins {

// A date left out is thus day 0, 1899-12-30. That lies before second 0, so Date_TakeApart refuses
// it and the caller gives its neutral answer.
double Real(RValue* args, int32_t argc, int32_t index) { return index < argc ? Arg_GetReal(args, index) : 0.0; }
int32_t Int(RValue* args, int32_t argc, int32_t index) { return index < argc ? Arg_GetInt32(args, index) : 0; }

// Adds n to a field when the sum stays a 32-bit field.
bool AddField(int* field, int64_t n)
{
    // Summed in 64 bits because signed overflow in an int is undefined; the range test then
    // decides whether the narrowing cast keeps the value.
    const int64_t sum = static_cast<int64_t>(*field) + n;
    if (sum < INT_MIN || sum > INT_MAX) return false;
    *field = static_cast<int>(sum);
    return true;
}

// Puts the fields together into a date value, unchecked: a date the
// platform cannot represent is its -1 second count converted, just before
// 1970.
double PutTogether(const std::tm& fields) { return Date_FromSeconds(Date_PutTogether(fields)); }

// Shifts one field by the second argument times Scale and leaves carrying to the platform's
// normalisation. 2023-01-31 plus one month becomes 31 February, which rolls on to 2023-03-03. A
// week is seven days added to tm_mday. Two failures differ: a date that cannot be taken apart
// gives -1.0, while a shifted date out of range gives second -1 converted to a date value.
template <int std::tm::*Field, int64_t Scale>
void Increment(RValue& result, int32_t argc, RValue* args)
{
    std::tm fields{};
    double out = -1.0;
    if (Date_TakeApart(Real(args, argc, 0), &fields)) {
        // A field that no longer fits 32 bits is a date no platform holds.
        out = AddField(&(fields.*Field), static_cast<int64_t>(Int(args, argc, 1)) * Scale) ? PutTogether(fields)
                                                                                           : Date_FromSeconds(-1);
    }
    RValue_InitReal(&result, out);
}

// A field of the taken-apart date, or the neutral -1.
template <int (*Read)(const std::tm&)>
void GetField(RValue& result, int32_t argc, RValue* args)
{
    std::tm fields{};
    RValue_InitReal(&result, Date_TakeApart(Real(args, argc, 0), &fields) ? Read(fields) : -1.0);
}

// Bridges std::tm to the calendar routine, which wants the full year and months from 1. The offset
// moves the day, so 1 makes 1 January at midnight count 86400 seconds instead of 0, which turns a
// count from zero into a count from one after division.
uint32_t SecondOfYear(const std::tm& fields, int32_t dayOffset)
{
    return Date_SecondOfYear(fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday + dayOffset, fields.tm_hour,
                             fields.tm_min, fields.tm_sec);
}

// The of-year counts divide the 32-bit count as a signed number; 0 when
// the date cannot be taken apart.
void OfYear(RValue& result, int32_t argc, RValue* args, int32_t dayOffset, int32_t divisor)
{
    std::tm fields{};
    double out = 0.0;
    // Integer division drops the unfinished unit: 1 February 00:30 is 2680200 seconds into the
    // year, and divided by 3600 gives hour 744.
    if (Date_TakeApart(Real(args, argc, 0), &fields))
        out = static_cast<int32_t>(SecondOfYear(fields, dayOffset)) / divisor;
    RValue_InitReal(&result, out);
}

// The absolute value makes the order of the two dates irrelevant. Neither date is taken apart, so
// dates outside the calendar's range can still be measured.
void Span(RValue& result, int32_t argc, RValue* args, double scale)
{
    RValue_InitReal(&result, std::fabs((Real(args, argc, 0) - Real(args, argc, 1)) * scale));
}

// Compares rather than subtracts, so that no difference can overflow.
int32_t Sign(int64_t a, int64_t b) { return a == b ? 0 : (a > b ? 1 : -1); }

// Both dates taken apart and compared by a key of their fields. A date that
// cannot be taken apart orders before every date that can, and two such
// dates compare equal.
template <int64_t (*Key)(const std::tm&)>
void CompareFields(RValue& result, int32_t argc, RValue* args)
{
    std::tm a{};
    std::tm b{};
    // Both dates are taken apart before either flag is tested, because the answer depends on both
    // even when one fails: a refused first date against a good second one gives Sign(0, 1), which
    // is -1.
    const bool aValid = Date_TakeApart(Real(args, argc, 0), &a);
    const bool bValid = Date_TakeApart(Real(args, argc, 1), &b);
    int32_t out = 0;
    if (aValid && bValid)
        out = Sign(Key(a), Key(b));
    else
        out = Sign(aValid ? 1 : 0, bValid ? 1 : 0);
    RValue_InitReal(&result, out);
}

int64_t DateKey(const std::tm& f) { return static_cast<int64_t>(f.tm_year) * 366 + f.tm_mon * 31 + f.tm_mday; }
// The second of the day, so 01:02:03 gives 3723. The date plays no part.
int64_t TimeKey(const std::tm& f) { return (static_cast<int64_t>(f.tm_hour) * 60 + f.tm_min) * 60 + f.tm_sec; }

int Year(const std::tm& f) { return f.tm_year + 1900; }
int Month(const std::tm& f) { return f.tm_mon + 1; }
// Counts whole weeks from 1 January, whatever its weekday. With the offset of one day, 1 to 6
// January give 0, 7 January gives 7 / 7 = 1, and 31 December gives 52.
int Week(const std::tm& f) { return static_cast<int32_t>(SecondOfYear(f, 1)) / 86400 / 7; }
int Day(const std::tm& f) { return f.tm_mday; }
int Hour(const std::tm& f) { return f.tm_hour; }
int Minute(const std::tm& f) { return f.tm_min; }
int Second(const std::tm& f) { return f.tm_sec; }
int Weekday(const std::tm& f) { return f.tm_wday; }

}  // namespace date_builtins

using namespace date_builtins;

// The wall clock's second count is converted directly. The time-zone mode matters only once the
// value is taken apart.
void F_DateCurrentDatetime(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Date_FromSeconds(Clock_GetWallSeconds()));
}

// Fields outside their usual range are not refused but rolled over by the platform: month 13 of
// 2023 is January 2024, and day 0 is the last day of the month before.
void F_DateCreateDatetime(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int64_t year = Int(args, argc, 0);
    std::tm fields{};
    // std::tm counts years from 1900, so an earlier year is held at 1900.
    fields.tm_year = year < 1900 ? 0 : static_cast<int>(year - 1900);
    // Widened first, since taking 1 from the lowest 32-bit month would overflow; the next line
    // holds the result at INT_MIN.
    const int64_t month = static_cast<int64_t>(Int(args, argc, 1)) - 1;
    fields.tm_mon = month < INT_MIN ? INT_MIN : static_cast<int>(month);
    fields.tm_mday = Int(args, argc, 2);
    fields.tm_hour = Int(args, argc, 3);
    fields.tm_min = Int(args, argc, 4);
    fields.tm_sec = Int(args, argc, 5);
    const int64_t seconds = Date_PutTogether(fields);
    if (seconds < 0) {
        // The result is set before the error is shown, so it holds -1 whatever the error routine
        // does next.
        RValue_InitReal(&result, -1.0);
        Error_Show("invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect");
        return;
    }
    RValue_InitReal(&result, Date_FromSeconds(seconds));
}

// Tests the fields as given, with no rolling over: 29 February is valid in 2024 and not in 2023. A
// call with fewer than three arguments gives 0, because the month or day then reads as 0.
void F_DateValidDatetime(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const int32_t year = Int(args, argc, 0);
    const int32_t month = Int(args, argc, 1);
    const int32_t day = Int(args, argc, 2);
    const int32_t hour = Int(args, argc, 3);
    const int32_t minute = Int(args, argc, 4);
    const int32_t second = Int(args, argc, 5);
    const bool valid = year >= 1970 && month >= 1 && month <= 12 && day >= 1 && day <= Date_DaysInMonth(year, month) &&
                       hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    RValue_InitReal(&result, valid ? 1.0 : 0.0);
}

void F_DateIncYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Increment<&std::tm::tm_year, 1>(r, c, a);
}
void F_DateIncMonth(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Increment<&std::tm::tm_mon, 1>(r, c, a);
}
void F_DateIncWeek(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Increment<&std::tm::tm_mday, 7>(r, c, a);
}
void F_DateIncDay(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Increment<&std::tm::tm_mday, 1>(r, c, a); }
void F_DateIncHour(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Increment<&std::tm::tm_hour, 1>(r, c, a);
}
void F_DateIncMinute(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Increment<&std::tm::tm_min, 1>(r, c, a);
}
void F_DateIncSecond(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    Increment<&std::tm::tm_sec, 1>(r, c, a);
}

void F_DateGetYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Year>(r, c, a); }
void F_DateGetMonth(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Month>(r, c, a); }
void F_DateGetWeek(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Week>(r, c, a); }
void F_DateGetDay(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Day>(r, c, a); }
void F_DateGetHour(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Hour>(r, c, a); }
void F_DateGetMinute(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Minute>(r, c, a); }
void F_DateGetSecond(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Second>(r, c, a); }
void F_DateGetWeekday(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { GetField<Weekday>(r, c, a); }

// The offset of 1 numbers days from 1, so 1 February is day 32. The hour, minute and second counts
// below start from 0.
void F_DateGetDayOfYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { OfYear(r, c, a, 1, 86400); }
void F_DateGetHourOfYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { OfYear(r, c, a, 0, 3600); }
void F_DateGetMinuteOfYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { OfYear(r, c, a, 0, 60); }
// Needs no division, so the unsigned count goes out as it is, without the signed step in OfYear.
void F_DateGetSecondOfYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a)
{
    std::tm fields{};
    RValue_InitReal(&r, Date_TakeApart(Real(a, c, 0), &fields) ? SecondOfYear(fields, 0) : 0.0);
}

// The year and month scales are the reciprocals of 365.25 and 30.4375 days. They are averages, not
// calendar steps: 365 days measure about 0.9993 years.
void F_DateYearSpan(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, c, a, 0.0027378507871321013); }
void F_DateMonthSpan(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, c, a, 0.03285420944558522); }
void F_DateWeekSpan(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, c, a, 0.14285714285714285); }
void F_DateDaySpan(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, c, a, 1.0); }
void F_DateHourSpan(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, c, a, 24.0); }
void F_DateMinuteSpan(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, c, a, 1440.0); }
void F_DateSecondSpan(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Span(r, c, a, 86400.0); }

// An exact comparison of the two numbers, so values within the same second can still differ. If
// either is NaN both tests fail and the answer is -1.
void F_DateCompareDatetime(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const double a = Real(args, argc, 0);
    const double b = Real(args, argc, 1);
    RValue_InitReal(&result, a == b ? 0.0 : (a > b ? 1.0 : -1.0));
}
void F_DateCompareDate(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { CompareFields<DateKey>(r, c, a); }
void F_DateCompareTime(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { CompareFields<TimeKey>(r, c, a); }

// Midnight is taken in the current time-zone mode, so the same value can give a different day
// start after the mode changes.
void F_DateDateOf(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    std::tm fields{};
    double out = -1.0;
    if (Date_TakeApart(Real(args, argc, 0), &fields)) {
        fields.tm_hour = 0;
        fields.tm_min = 0;
        fields.tm_sec = 0;
        out = PutTogether(fields);
    }
    RValue_InitReal(&result, out);
}

void F_DateTimeOf(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    std::tm fields{};
    double out = -1.0;
    if (Date_TakeApart(Real(args, argc, 0), &fields)) {
        // Moves the time of day to Thursday 1 January 1970. The weekday and day of the year are
        // set only to agree with that date; the platform works from the other fields and ignores
        // these two.
        fields.tm_year = 70;
        fields.tm_mon = 0;
        fields.tm_mday = 1;
        fields.tm_wday = 4;
        fields.tm_yday = 0;
        out = PutTogether(fields);
    }
    RValue_InitReal(&result, out);
}
