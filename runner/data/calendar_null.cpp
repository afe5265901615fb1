// Replaced by a later wave's date and time built-ins (the date settings):
// until then the date is the local time.
#include <ctime>

#include "runner/data/calendar.h"

CalendarFields Date_CurrentTm()
{
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    return {fields.tm_sec,  fields.tm_min,  fields.tm_hour, fields.tm_mday,
            fields.tm_mon,  fields.tm_year, fields.tm_wday};
}
