// Stands in for what the global built-in variables read of subsystems built
// later. Rooms share one legacy record (backgrounds, caption) until
// they keep their own; the last frame's work is not timed; the date is the
// local time; the save area has no temporary or cache folder; there is no
// application surface and no audio bus.
#include <climits>
#include <ctime>
#include <string>
#include <unistd.h>

#include "runner/script/global_variables_services.h"

namespace {

RoomLegacyState s_legacy;

}  // namespace

RoomLegacyState* Room_GetLegacyState(CRoom* room) { return room != nullptr ? &s_legacy : nullptr; }

void GR_MarkViewDirty() {}

float FrameTiming_GetRealFPS() { return 0.0f; }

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

const char* Runner_GetProgramDirectory()
{
    static std::string folder;
    if (folder.empty()) {
        char path[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        folder.assign(path, length > 0 ? static_cast<size_t>(length) : 0);
        folder.erase(folder.find_last_of('/') + 1);
        if (folder.empty()) folder = "/";
    }
    return folder.c_str();
}

int32_t Graphics_GetApplicationSurface() { return -1; }

OVObjectBase* Audio_GetMainBus() { return nullptr; }
