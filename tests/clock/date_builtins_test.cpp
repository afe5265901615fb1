// The date built-ins over the C library's calendar, with the time zone
// fixed by TZ so the results do not depend on the machine.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "runner/clock/date_builtins.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_exception.h"
#include "runner/core/value/conversions.h"
#include "runner/script/compiled_value.h"
#include "tests/support/runner_fixture.h"

namespace date_builtins_test {

using qwl::Value;
using Routine = void (*)(RValue&, CInstance*, CInstance*, int32_t, RValue*);

// Calls the date routines directly with plain numbers and checks the numbers or text they return.
// A date is a count of days whose fraction is the time of day, and kEpoch is midnight UTC at the
// start of 1 January 1970 on that scale. The fixture puts the process in UTC before a test and
// turns numbers into routine arguments. Two things are shared by the whole process, the TZ
// variable and the timezone mode, so tests that change them do so before creating or reading
// dates, and the fixture sets both again afterwards.
constexpr double kEpoch = 25569.0;

class DateBuiltins : public test_support::RunnerTest {
protected:
    void SetUp() override
    {
        SetZone("UTC");
        // Mode 1 reads and builds dates in UTC, mode 0 in the local zone that TZ names.
        Call(F_DateSetTimezone, {1});
    }
    void TearDown() override
    {
        // The mode outlives a test, so it is put back to 0 here; otherwise a test's last choice
        // would carry over to code that runs later in the process.
        Call(F_DateSetTimezone, {0});
        SetZone("UTC");
    }
    static void SetZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        // Changing the variable alone may not reach the C library's zone data; tzset makes it read
        // TZ again, which localtime_r is not required to do by itself.
        tzset();
    }
    // Passes the arguments as reals and null for both instances, so only routines that need no
    // instance can be run through it. An empty list gives a count of 0.
    static Value Run(Routine routine, std::vector<double> arguments)
    {
        std::vector<RValue> args(arguments.size());
        for (size_t i = 0; i < arguments.size(); ++i) RValue_InitReal(&args[i], arguments[i]);
        Value result;
        routine(*result.get(), nullptr, nullptr, static_cast<int32_t>(args.size()), args.data());
        return result;
    }
    static double Call(Routine routine, std::vector<double> arguments)
    {
        return RValue_ToReal(Run(routine, std::move(arguments)).get());
    }
    static std::string Text(Routine routine, double date)
    {
        return RValue_GetStringOrEmpty(Run(routine, {date}).get());
    }
    // The result lies half a second after the given time, as the first test shows for 1 January
    // 1970. Comparing two results of Create is exact because both carry the same half second.
    static double Create(double year, double month, double day, double hour = 0, double minute = 0, double second = 0)
    {
        return Call(F_DateCreateDatetime, {year, month, day, hour, minute, second});
    }
    // The reported message of date_create_datetime, "" when none.
    static std::string CreateError(double year)
    {
        // With this flag set a reported error arrives as an OVQWLException that can be caught. It
        // is global, so it is cleared again before returning.
        g_ErrorsThrow = true;
        std::string error;
        try {
            Create(year, 1, 1);
        } catch (OVQWLException& exception) {
            // The message is copied into a string before the release, since the exception's value,
            // which the catcher must release, may own the text.
            error = OVQWLException_GetMessage(exception);
            RValue_Release(&exception.value);
        }
        g_ErrorsThrow = false;
        return error;
    }
};

TEST_F(DateBuiltins, CreateThenTakeApartRoundTrips)
{
    const double epoch = Create(1970, 1, 1);
    EXPECT_EQ(epoch, kEpoch + 0.5 / 86400);
    EXPECT_EQ(Call(F_DateGetHour, {epoch}), 0);
    EXPECT_EQ(Call(F_DateGetYear, {epoch}), 1970);

    const double leapDay = Create(2024, 2, 29, 13, 45, 30);
    // 31 + 28 = 59 whole days come before 29 February. The day of the year counts from 1 and is
    // 60, while the hour of the year counts from 0 and is 59 * 24 + 13 = 1429. Weekdays count from
    // Sunday as 0, which makes this Thursday 4.
    const struct {
        Routine routine;
        double expected;
    } fields[] = {
        {F_DateGetYear, 2024},
        {F_DateGetMonth, 2},
        {F_DateGetDay, 29},
        {F_DateGetHour, 13},
        {F_DateGetMinute, 45},
        {F_DateGetSecond, 30},
        {F_DateGetWeekday, 4},
        {F_DateGetDayOfYear, 60},
        {F_DateDaysInMonth, 29},
        {F_DateDaysInYear, 366},
        {F_DateLeapYear, 1},
        {F_DateGetSecondOfYear, ((59 * 24 + 13) * 60 + 45) * 60 + 30},
        {F_DateGetHourOfYear, 59 * 24 + 13},
    };
    for (const auto& field : fields) EXPECT_EQ(Call(field.routine, {leapDay}), field.expected);
    // Fields out of range are normalised: the 13th month is January.
    EXPECT_EQ(Create(2023, 13, 1), Create(2024, 1, 1));
}

TEST_F(DateBuiltins, DatesBefore1970AreReported)
{
    const std::string message = "invalid date conversion - dates earlier than 1 Jan 1970 will be incorrect";
    // The text is searched for rather than compared whole, so the report may carry more around it.
    EXPECT_NE(CreateError(1969).find(message), std::string::npos);
    EXPECT_NE(CreateError(1850).find(message), std::string::npos);
    EXPECT_EQ(CreateError(1970), "");
}

TEST_F(DateBuiltins, ValidDatetimeFollowsTheLeapRules)
{
    // Unlike Create, which normalises, the check refuses fields out of range: hour 24, minute 60,
    // day 0 and month 13 are all invalid. 2000 is a leap year because 400 divides it. 31 December
    // 1969 is a real day and still invalid, so the year 1970 is a lower bound here too.
    const struct {
        double year, month, day, hour, minute, second, valid;
    } cases[] = {
        {2024, 2, 29, 0, 0, 0, 1}, {2023, 2, 29, 0, 0, 0, 0},  {2000, 2, 29, 0, 0, 0, 1},   {1900, 2, 29, 0, 0, 0, 0},
        {2024, 1, 1, 24, 0, 0, 0}, {2024, 1, 1, -1, 0, 0, 0},  {2024, 1, 1, 23, 59, 59, 1}, {2024, 4, 31, 0, 0, 0, 0},
        {2024, 13, 1, 0, 0, 0, 0}, {1969, 12, 31, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},    {2024, 1, 1, 0, 60, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Call(F_DateValidDatetime, {c.year, c.month, c.day, c.hour, c.minute, c.second}), c.valid)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << ":" << c.second;
}

TEST_F(DateBuiltins, WeeksDaysAndMonthsOfTheCalendar)
{
    // These values match the day of the year, counted from 1, divided by 7 without the remainder:
    // days 1 and 6 give 0, day 7 gives 1. Week 0 is therefore a day shorter than a full week, and
    // weekdays play no part.
    EXPECT_EQ(Call(F_DateGetWeek, {Create(2023, 1, 1)}), 0);
    EXPECT_EQ(Call(F_DateGetWeek, {Create(2023, 1, 6, 23)}), 0);
    EXPECT_EQ(Call(F_DateGetWeek, {Create(2023, 1, 7)}), 1);
    EXPECT_EQ(Call(F_DateGetDayOfYear, {Create(2023, 1, 1)}), 1);
    EXPECT_EQ(Call(F_DateGetDayOfYear, {Create(2024, 12, 31, 23, 59, 59)}), 366);

    // The 31st of February 2023 is normalised to the 3rd of March.
    const double march = Call(F_DateIncMonth, {Create(2023, 1, 31), 1});
    EXPECT_EQ(Call(F_DateGetMonth, {march}), 3);
    EXPECT_EQ(Call(F_DateGetDay, {march}), 3);

    const double start = Create(2023, 5, 10, 8, 30, 0);
    EXPECT_EQ(Call(F_DateIncWeek, {start, 2}), Create(2023, 5, 24, 8, 30, 0));
    EXPECT_EQ(Call(F_DateIncSecond, {start, 3600}), Create(2023, 5, 10, 9, 30, 0));
    EXPECT_EQ(Call(F_DateIncYear, {start, -1}), Create(2022, 5, 10, 8, 30, 0));
    EXPECT_EQ(Call(F_DateDateOf, {start}), Create(2023, 5, 10));
    // Taking the time keeps the clock reading and moves it to the epoch day: 12:30:15 is 12 * 3600
    // + 30 * 60 + 15 = 45015 seconds, plus the usual half second.
    EXPECT_EQ(Call(F_DateTimeOf, {Create(2023, 5, 10, 12, 30, 15)}), kEpoch + (45015 + 0.5) / 86400);
}

TEST_F(DateBuiltins, SpansAndComparisons)
{
    // A year is taken as 365.25 days, and the span has no sign: swapping the two dates gives the
    // same 1.0.
    EXPECT_EQ(Call(F_DateYearSpan, {kEpoch + 365.25, kEpoch}), 1.0);
    EXPECT_EQ(Call(F_DateYearSpan, {kEpoch, kEpoch + 365.25}), 1.0);
    EXPECT_EQ(Call(F_DateHourSpan, {kEpoch, kEpoch + 0.5}), 12.0);
    EXPECT_EQ(Call(F_DateCompareDatetime, {2, 1}), 1);
    EXPECT_EQ(Call(F_DateCompareDatetime, {1, 2}), -1);
    // NaN is neither below nor above 2, yet the expected answer is -1 and not the 0 of equal
    // dates.
    EXPECT_EQ(Call(F_DateCompareDatetime, {std::nan(""), 2}), -1);

    const double morning = Create(2023, 5, 10, 8);
    const double evening = Create(2023, 5, 10, 20);
    const double nextMorning = Create(2023, 5, 11, 8);
    EXPECT_EQ(Call(F_DateCompareDate, {morning, evening}), 0);
    // The later day wins although its hour, 8, is earlier than 20.
    EXPECT_EQ(Call(F_DateCompareDate, {nextMorning, evening}), 1);
    // Only the time of day counts here, so 8:00 on two different days is equal.
    EXPECT_EQ(Call(F_DateCompareTime, {morning, nextMorning}), 0);
    EXPECT_EQ(Call(F_DateCompareTime, {morning, evening}), -1);
    // A date that cannot be taken apart orders first.
    EXPECT_EQ(Call(F_DateCompareDate, {0, morning}), -1);
    // Both 0 and 1 lie before kEpoch and cannot be taken apart, so they tie even though 0 < 1.
    EXPECT_EQ(Call(F_DateCompareDate, {0, 1}), 0);
}

TEST_F(DateBuiltins, DatesOutsideTheCalendarGiveTheNeutralResults)
{
    // Two dates before 1970, one about 27,300 years after it, and NaN. The neutral result depends
    // on the routine: -1 for the year and the week, 0 for the day of the year, 365 for the days in
    // the year.
    for (const double date : {0.0, kEpoch - 1, 1.0e7, std::nan("")}) {
        EXPECT_EQ(Call(F_DateGetYear, {date}), -1);
        EXPECT_EQ(Call(F_DateGetWeek, {date}), -1);
        EXPECT_EQ(Call(F_DateGetDayOfYear, {date}), 0);
        EXPECT_EQ(Call(F_DateDaysInYear, {date}), 365);
        EXPECT_EQ(Call(F_DateDaysInMonth, {date}), 0);
        EXPECT_EQ(Call(F_DateIsToday, {date}), 0);
        EXPECT_EQ(Text(F_DateDatetimeString, date), "invalid time");
        EXPECT_EQ(Call(F_DateIncDay, {date, 1}), -1);
        EXPECT_EQ(Call(F_DateDateOf, {date}), -1);
    }
    EXPECT_EQ(Call(F_DateIsToday, {Call(F_DateCurrentDatetime, {})}), 1);
}

// A result the calendar cannot hold is not tested for: it is the platform's
// -1 second count as a date, half a second before 1970.
TEST_F(DateBuiltins, IncrementsOutsideTheCalendarGiveTheDateOfSecondMinusOne)
{
    const double beforeTheEpoch = (-1 + 0.5) / 86400 + kEpoch;
    const double date = Create(1975, 6, 1);
    // From June 1975, ten years or 120 months back is June 1965, and 5000 days back also passes
    // 1970, which is only 1977 days away. Adding 2000 years fails at the other end of the range.
    // INT_MAX and INT_MIN are the extreme counts an int32 can carry.
    const struct {
        Routine routine;
        double n;
    } cases[] = {
        {F_DateIncYear, -10},     {F_DateIncYear, 2000},    {F_DateIncMonth, -120},     {F_DateIncDay, -5000},
        {F_DateIncWeek, INT_MAX}, {F_DateIncYear, INT_MAX}, {F_DateIncSecond, INT_MIN},
    };
    for (const auto& c : cases) EXPECT_EQ(Call(c.routine, {date, c.n}), beforeTheEpoch) << c.n;

    // 02:00 on 1 Jan 1970 five hours east of UTC is 1969 in UTC.
    SetZone("EAST-5");
    Call(F_DateSetTimezone, {0});
    EXPECT_EQ(Call(F_DateTimeOf, {Create(1975, 6, 1, 2)}), beforeTheEpoch);
}

TEST_F(DateBuiltins, TimezoneModeChoosesLocalOrUTCFields)
{
    SetZone("EAST-5");
    Call(F_DateSetTimezone, {0});
    EXPECT_EQ(Call(F_DateGetTimezone, {}), 0);
    // Noon UTC on the hundredth day after the epoch day; five hours further east the clock shows
    // 17.
    const double noonUTC = kEpoch + 100.5;
    EXPECT_EQ(Call(F_DateGetHour, {noonUTC}), 17);
    // A mode other than 0 selects UTC and reads back as 1, so 7 is not kept as given.
    Call(F_DateSetTimezone, {7});
    EXPECT_EQ(Call(F_DateGetTimezone, {}), 1);
    EXPECT_EQ(Call(F_DateGetHour, {noonUTC}), 12);
    Call(F_DateSetTimezone, {0});
    EXPECT_EQ(Call(F_DateGetHour, {noonUTC}), 17);
}

// Formatting uses a locale of its own: the process's locale is left as it was.
TEST_F(DateBuiltins, FormattingLeavesTheProcessLocale)
{
    // LC_ALL outranks LC_TIME and LANG when a locale is looked up through the environment, so a
    // locale taken from there is C, which has the names and field order expected below.
    setenv("LC_ALL", "C", 1);
    // A name other than "C" lets the later check tell an untouched locale from one reset to the
    // default. Without this locale on the machine the test stops here.
    ASSERT_NE(setlocale(LC_TIME, "C.UTF-8"), nullptr);
    const double date = Create(2024, 2, 29, 13, 45, 30);
    EXPECT_EQ(Text(F_DateDatetimeString, date), "Thu Feb 29 13:45:30 2024");
    EXPECT_EQ(Text(F_DateDateString, date), "02/29/24");
    EXPECT_EQ(Text(F_DateTimeString, date), "13:45:30");
    // A null name only asks for the current locale and changes nothing.
    EXPECT_STREQ(setlocale(LC_TIME, nullptr), "C.UTF-8");
    setlocale(LC_TIME, "C");
    unsetenv("LC_ALL");
}

}  // namespace date_builtins_test
