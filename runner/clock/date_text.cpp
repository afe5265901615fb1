// The date built-ins that format text or read the calendar of one date,
// and the time-zone mode.
#include <clocale>
#include <ctime>
#include <locale.h>

#include "platform/kernel/clock.h"
#include "runner/clock/date_builtins.h"
#include "runner/clock/date_convert.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

namespace date_text {

double DateArg(RValue* args, int32_t argc) { return argc > 0 ? Arg_GetReal(args, 0) : 0.0; }

// Formats in the user's locale through a locale object of its own: the
// process's locale (its numbers in the "C" form) stays as it is.
void Format(RValue& result, int32_t argc, RValue* args, const char* format)
{
    std::tm fields{};
    if (!Date_TakeApart(DateArg(args, argc), &fields)) {
        RValue_InitString(&result, "invalid time");
        return;
    }
    locale_t locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0)) locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    char text[1024];
    size_t length = 0;
    if (locale != static_cast<locale_t>(0)) {
        length = strftime_l(text, sizeof text, format, &fields, locale);
        freelocale(locale);
    } else {
        length = strftime(text, sizeof text, format, &fields);
    }
    text[length] = '\0';
    RValue_InitString(&result, text);
}

// Calls Read with the year of the date; the neutral value when the date
// cannot be taken apart.
template <double (*Read)(const std::tm&), int Neutral>
void YearFact(RValue& result, int32_t argc, RValue* args)
{
    std::tm fields{};
    RValue_InitReal(&result, Date_TakeApart(DateArg(args, argc), &fields) ? Read(fields) : Neutral);
}

double DaysInMonth(const std::tm& f) { return Date_DaysInMonth(f.tm_year + 1900, f.tm_mon + 1); }
double DaysInYear(const std::tm& f) { return Date_IsLeapYear(f.tm_year + 1900) ? 366 : 365; }
double LeapYear(const std::tm& f) { return Date_IsLeapYear(f.tm_year + 1900) ? 1 : 0; }
double IsToday(const std::tm& f)
{
    std::tm now{};
    if (!Date_TakeApartSeconds(Clock_GetWallSeconds(), &now)) return 0;
    return f.tm_year == now.tm_year && f.tm_mon == now.tm_mon && f.tm_yday == now.tm_yday ? 1 : 0;
}

}  // namespace date_text

using namespace date_text;

void F_DateDatetimeString(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Format(r, c, a, "%c"); }
void F_DateDateString(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Format(r, c, a, "%x"); }
void F_DateTimeString(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { Format(r, c, a, "%X"); }

void F_DateDaysInMonth(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { YearFact<DaysInMonth, 0>(r, c, a); }
void F_DateDaysInYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { YearFact<DaysInYear, 365>(r, c, a); }
void F_DateLeapYear(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { YearFact<LeapYear, 0>(r, c, a); }
void F_DateIsToday(RValue& r, CInstance*, CInstance*, int32_t c, RValue* a) { YearFact<IsToday, 0>(r, c, a); }

void F_DateSetTimezone(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    Date_SetUTC((argc > 0 ? Arg_GetInt32(args, 0) : 0) != 0);
    RValue_InitReal(&result, 0.0);
}

void F_DateGetTimezone(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    RValue_InitReal(&result, Date_IsUTC() ? 1.0 : 0.0);
}
