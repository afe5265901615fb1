// Replaced by a later wave's date and time built-ins (the date settings), W2.05's
// save area and file-system services (the temporary and cache folders) and
// W2.14-15's audio buses: until then the date is the local time, the save area
// has no temporary or cache folder and there is no main audio bus.
#include <ctime>

#include "runner/script/global_variables_services.h"

CalendarFields Date_CurrentTm()
{
    const std::time_t now = std::time(nullptr);
    std::tm fields{};
    localtime_r(&now, &fields);
    return {fields.tm_sec,  fields.tm_min,  fields.tm_hour, fields.tm_mday,
            fields.tm_mon,  fields.tm_year, fields.tm_wday};
}

const char* File_GetTempDirectory() { return nullptr; }

const char* File_GetCacheDirectory() { return nullptr; }

OVObjectBase* Audio_GetMainBus() { return nullptr; }
