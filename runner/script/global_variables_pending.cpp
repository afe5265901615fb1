// Replaced by a later wave's date and time built-ins (the date settings), W2.05's
// save area and file-system services (the temporary and cache folders) and
// W2.14-15's audio buses: until then the date is the local time, the save area
// has no temporary or cache folder and there is no main audio bus.
#include "platform/kernel/clock.h"
#include "runner/script/global_variables_services.h"

CalendarFields Date_CurrentTm()
{
    const LocalTime fields = Clock_ToLocalTime(Clock_GetWallSeconds());
    return {fields.second, fields.minute, fields.hour, fields.day, fields.month, fields.year, fields.weekday};
}

const char* File_GetTempDirectory() { return nullptr; }

const char* File_GetCacheDirectory() { return nullptr; }

OVObjectBase* Audio_GetMainBus() { return nullptr; }
