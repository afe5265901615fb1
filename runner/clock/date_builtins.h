// The date built-ins: date values made from the clock or from calendar
// fields, taken apart, shifted, measured, compared and formatted as text.
#pragma once

#include "runner/core/routines.h"

// Gives the declarations below one signature. The definitions spell their parameters out by hand,
// so a change here must be repeated there; otherwise the declared functions have no definition for
// the linker to find.
#define DATE_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
DATE_BUILTIN(F_DateCurrentDatetime);
DATE_BUILTIN(F_DateCreateDatetime);
DATE_BUILTIN(F_DateValidDatetime);
DATE_BUILTIN(F_DateIncYear);
DATE_BUILTIN(F_DateIncMonth);
DATE_BUILTIN(F_DateIncWeek);
DATE_BUILTIN(F_DateIncDay);
DATE_BUILTIN(F_DateIncHour);
DATE_BUILTIN(F_DateIncMinute);
DATE_BUILTIN(F_DateIncSecond);
DATE_BUILTIN(F_DateGetYear);
DATE_BUILTIN(F_DateGetMonth);
DATE_BUILTIN(F_DateGetWeek);
DATE_BUILTIN(F_DateGetDay);
DATE_BUILTIN(F_DateGetHour);
DATE_BUILTIN(F_DateGetMinute);
DATE_BUILTIN(F_DateGetSecond);
DATE_BUILTIN(F_DateGetWeekday);
DATE_BUILTIN(F_DateGetDayOfYear);
DATE_BUILTIN(F_DateGetHourOfYear);
DATE_BUILTIN(F_DateGetMinuteOfYear);
DATE_BUILTIN(F_DateGetSecondOfYear);
DATE_BUILTIN(F_DateYearSpan);
DATE_BUILTIN(F_DateMonthSpan);
DATE_BUILTIN(F_DateWeekSpan);
DATE_BUILTIN(F_DateDaySpan);
DATE_BUILTIN(F_DateHourSpan);
DATE_BUILTIN(F_DateMinuteSpan);
DATE_BUILTIN(F_DateSecondSpan);
// The comparisons answer -1, 0 or 1 as the first date orders before, with or after the second.
DATE_BUILTIN(F_DateCompareDatetime);
DATE_BUILTIN(F_DateCompareDate);
DATE_BUILTIN(F_DateCompareTime);
DATE_BUILTIN(F_DateDateOf);
DATE_BUILTIN(F_DateTimeOf);
// This and the declarations below it are defined in date_text.cpp.
DATE_BUILTIN(F_DateDatetimeString);
DATE_BUILTIN(F_DateDateString);
DATE_BUILTIN(F_DateTimeString);
DATE_BUILTIN(F_DateDaysInMonth);
DATE_BUILTIN(F_DateDaysInYear);
DATE_BUILTIN(F_DateLeapYear);
DATE_BUILTIN(F_DateIsToday);
// Sets one process-wide flag: existing date values keep their numbers but give different fields
// from then on.
DATE_BUILTIN(F_DateSetTimezone);
DATE_BUILTIN(F_DateGetTimezone);
#undef DATE_BUILTIN
