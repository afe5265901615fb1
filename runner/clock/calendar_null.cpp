// Replaced by the later work on date and time built-ins (the date settings):
// until then the date is the local time.
#include "platform/kernel/clock.h"
#include "runner/clock/calendar.h"

CalendarFields Date_CurrentTm()
{
    const LocalTime fields = Clock_ToLocalTime(Clock_GetWallSeconds());
    return {fields.second, fields.minute, fields.hour, fields.day, fields.month, fields.year, fields.weekday};
}
