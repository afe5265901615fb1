// What the global built-in variables read of subsystems built elsewhere: the
// rooms' legacy records, views, input, the frame timing, files and folders,
// the graphics device and audio. Until each exists,
// global_variables_pending.cpp stands in for it.
#pragma once

#include <cstdint>

class CRoom;
class OVObjectBase;

// --- rooms -------------------------------------------------------------------------

constexpr int32_t LEGACY_RECORD_COUNT = 8;

struct LegacyBackground {
    uint8_t visible = 0;
    uint8_t foreground = 0;
    int32_t index = -1;
    float x = 0.0f;
    float y = 0.0f;
    uint8_t htiled = 0;
    uint8_t vtiled = 0;
    float hspeed = 0.0f;
    float vspeed = 0.0f;
    float xscale = 1.0f;
    float yscale = 1.0f;
    int32_t blend = 0xFFFFFF;
    float alpha = 1.0f;
};

struct LegacyView {
    uint8_t visible = 0;
    float xview = 0.0f;
    float yview = 0.0f;
    float wview = 0.0f;
    float hview = 0.0f;
    int32_t xport = 0;
    int32_t yport = 0;
    int32_t wport = 0;
    int32_t hport = 0;
    float angle = 0.0f;
    int32_t hborder = 0;
    int32_t vborder = 0;
    int32_t hspeed = 0;
    int32_t vspeed = 0;
    int32_t object = -1;
    int32_t surfaceId = -1;
    int32_t cameraId = -1;
};

// What a room keeps besides its instances for the legacy rows.
struct RoomLegacyState {
    char* caption = nullptr;  // owned
    int32_t backgroundColour = 0;
    bool showColour = false;
    bool viewsEnabled = false;
    LegacyBackground backgrounds[LEGACY_RECORD_COUNT];
    LegacyView views[LEGACY_RECORD_COUNT];
};

// The room's record; null for a null room.
RoomLegacyState* Room_GetLegacyState(CRoom* room);
// The size of a background asset; false when none has the index.
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height);
// The view being drawn; -1 when no room exists.
int32_t View_GetCurrent();
// A view's area, port or angle changed.
void GR_MarkViewDirty();

// --- input (device 0) ----------------------------------------------------------------

int32_t Window_GetDeviceMouseX(int32_t device);
int32_t Window_GetDeviceMouseY(int32_t device);
int32_t IO_GetMouseButton(int32_t device);
void IO_SetMouseButton(int32_t value, int32_t device);
int32_t IO_GetLastMouseButton(int32_t device);
void IO_SetLastMouseButton(int32_t value, int32_t device);
int32_t IO_GetCurrentKey();
void IO_SetCurrentKey(int32_t key);
int32_t IO_GetLastKey();
void IO_SetLastKey(int32_t key);
// A code point.
int32_t IO_GetLastChar();
void IO_SetLastChar(int32_t codePoint);
// UTF-8; the setter keeps at most 1024 characters, null empties it.
const char* IO_GetTypedText();
void IO_SetTypedText(const char* text);

// --- time ------------------------------------------------------------------------------

// 1000000 / the last frame's work in microseconds.
float FrameTiming_GetRealFPS();

struct CalendarFields {
    int32_t second;
    int32_t minute;
    int32_t hour;
    int32_t dayOfMonth;
    int32_t month;  // 0 to 11
    int32_t yearsSince1900;
    int32_t dayOfWeek;  // 0 Sunday
};
// The current time, local or universal as the date settings say.
CalendarFields Date_CurrentTm();

// --- folders ---------------------------------------------------------------------------

// Null when there is none.
const char* File_GetTempDirectory();
const char* File_GetCacheDirectory();
const char* Runner_GetSaveAreaRoot();
// With a trailing separator.
const char* Runner_GetProgramDirectory();

// --- graphics and audio ----------------------------------------------------------------

int32_t Graphics_GetApplicationSurface();
// The main audio bus, or null without audio.
OVObjectBase* Audio_GetMainBus();
