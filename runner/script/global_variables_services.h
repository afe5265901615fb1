// What the global built-in variables read of subsystems built elsewhere:
// backgrounds and views, input, the frame timing, the date, files and
// folders, and audio. global_variables_pending.cpp stands in for the date
// settings, the save area's folders and audio until they land.
#pragma once

#include <cstdint>

class OVObjectBase;

// --- rooms -------------------------------------------------------------------------

// The size of a background asset; false when none has the index.
bool Background_GetSize(int32_t index, int32_t* width, int32_t* height);
// The view being drawn; -1 when no room exists.
int32_t View_GetCurrent();
// A view's area, port or angle changed: the graphics layer's view-changed flag.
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

// 1000000 / the last frame's work in microseconds (kept by the tick).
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

// --- audio -----------------------------------------------------------------------------

// The main audio bus, or null without audio.
OVObjectBase* Audio_GetMainBus();
