// Stands in for what the global built-in variables read of subsystems built
// later. Rooms share one legacy record (backgrounds, views, caption) until
// they keep their own; input state is only what the setters stored; the last
// frame's work is not timed; the date is the local time; the save area has
// no temporary or cache folder; there is no application surface and no
// audio bus.
#include <climits>
#include <ctime>
#include <string>
#include <unistd.h>

#include "runner/script/global_variables_services.h"

namespace {

RoomLegacyState s_legacy;
int32_t s_mouseButton = 0;
int32_t s_lastMouseButton = 0;
int32_t s_currentKey = 0;
int32_t s_lastKey = 0;
int32_t s_lastChar = 0;
std::string s_typedText;
constexpr size_t kTypedTextLimit = 1024;

}  // namespace

RoomLegacyState* Room_GetLegacyState(CRoom* room) { return room != nullptr ? &s_legacy : nullptr; }

bool Background_GetSize(int32_t /*index*/, int32_t* /*width*/, int32_t* /*height*/) { return false; }

int32_t View_GetCurrent() { return 0; }

void GR_MarkViewDirty() {}

int32_t Window_GetDeviceMouseX(int32_t /*device*/) { return 0; }
int32_t Window_GetDeviceMouseY(int32_t /*device*/) { return 0; }
int32_t IO_GetMouseButton(int32_t /*device*/) { return s_mouseButton; }
void IO_SetMouseButton(int32_t value, int32_t /*device*/) { s_mouseButton = value; }
int32_t IO_GetLastMouseButton(int32_t /*device*/) { return s_lastMouseButton; }
void IO_SetLastMouseButton(int32_t value, int32_t /*device*/) { s_lastMouseButton = value; }
int32_t IO_GetCurrentKey() { return s_currentKey; }
void IO_SetCurrentKey(int32_t key) { s_currentKey = key; }
int32_t IO_GetLastKey() { return s_lastKey; }
void IO_SetLastKey(int32_t key) { s_lastKey = key; }
int32_t IO_GetLastChar() { return s_lastChar; }
void IO_SetLastChar(int32_t codePoint) { s_lastChar = codePoint; }
const char* IO_GetTypedText() { return s_typedText.c_str(); }

void IO_SetTypedText(const char* text)
{
    s_typedText.clear();
    if (text == nullptr) return;
    // Characters, not bytes: continuation bytes do not count.
    size_t characters = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        const bool starts = (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        if (starts && ++characters > kTypedTextLimit) break;
        s_typedText.push_back(*p);
    }
}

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
