// Score display flags and captions, time, the current event, the error
// state, and the system values.
#include "runner/clock/calendar.h"
#include "runner/core/error/error.h"
#include "runner/core/error/error_context.h"
#include "runner/core/frame_timing.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"
#include "runner/script/argument_getters.h"

using namespace instance_variables;
using namespace global_variables;

// Serves the display flags, captions, clock, current event, error state and two system values as
// table rows. Flags and captions are plain globals reached through templates that take the
// variable's address, so one function body covers several rows. Calendar and event rows do the
// same with a function or a member pointer. Time and event values are fetched anew on each read,
// and the caption and error texts are counted string records that must be replaced through
// SetStringRecord.
bool g_ShowScore = true;
// Tells a value chosen by a script apart from the default, which g_ShowScore alone cannot do
// because it starts out true.
bool g_ShowScoreSet = false;
bool g_ShowLives = false;
bool g_ShowHealth = false;
// Each slot holds a counted record. Assigning to it directly would bypass the counting that
// SetStringRecord does.
RefString* g_CaptionScore = nullptr;
RefString* g_CaptionLives = nullptr;
RefString* g_CaptionHealth = nullptr;
int32_t g_FontTexturePageSize = 1024;

namespace {

// A flag's address can be a template argument because the flag is a namespace-scope variable; a
// local one would not compile.
template <bool* Flag>
bool GetShownFlag(CInstance*, int32_t, RValue* out)
{
    return Real(out, *Flag ? 1.0 : 0.0);
}
template <bool* Flag>
bool SetShownFlag(CInstance*, int32_t, RValue* value)
{
    *Flag = SwitchRule(value);
    return true;
}
bool SetShowScore(CInstance*, int32_t, RValue* value)
{
    g_ShowScore = SwitchRule(value);
    // Set by any write, even one that leaves the flag as it was. This extra step is why show_score
    // doesn't use SetShownFlag.
    g_ShowScoreSet = true;
    return true;
}

template <RefString** Slot>
bool GetCaption(CInstance*, int32_t, RValue* out)
{
    return StringRecord(out, *Slot);
}
template <RefString** Slot>
bool SetCaption(CInstance*, int32_t, RValue* value)
{
    // The slot's address is passed on, not its content, because the helper has to put a different
    // record into it.
    SetStringRecord(Slot, value);
    return true;
}

bool GetFPS(CInstance*, int32_t, RValue* out) { return Real(out, g_RealFrameRate); }
bool GetRealFPS(CInstance*, int32_t, RValue* out) { return Real(out, FrameTiming_GetRealFPS()); }
bool GetCurrentTime(CInstance*, int32_t, RValue* out)
{
    // The division turns the clock's microseconds into milliseconds, so a count of 1234000 reads
    // as 1234.
    return Real(out, static_cast<double>(Timing_GetTimeUS() / 1000));
}

template <int32_t (*Field)(const CalendarFields&)>
bool GetCalendar(CInstance*, int32_t, RValue* out)
{
    // Every read asks for the current date again. Two rows read one after the other can therefore
    // come from different moments, for example on either side of a full minute.
    return Real(out, Field(Date_CurrentTm()));
}
// The stored year counts from 1900, so 100 reads as 2000.
int32_t Year(const CalendarFields& date) { return date.yearsSince1900 + 1900; }
// The stored month starts at 0, so 0 reads as 1 and 11 as 12. The day, weekday and time fields are
// passed on without a shift.
int32_t Month(const CalendarFields& date) { return date.month + 1; }
int32_t Day(const CalendarFields& date) { return date.dayOfMonth; }
int32_t Weekday(const CalendarFields& date) { return date.dayOfWeek; }
int32_t Hour(const CalendarFields& date) { return date.hour; }
int32_t Minute(const CalendarFields& date) { return date.minute; }
int32_t Second(const CalendarFields& date) { return date.second; }

template <int32_t CurrentEventState::*Field>
bool GetEvent(CInstance*, int32_t, RValue* out)
{
    // Reads the shared event state, so the answer describes whichever event is recorded at the
    // time of the read.
    return Real(out, g_CurrentEvent.*Field);
}

bool GetErrorOccurred(CInstance*, int32_t, RValue* out) { return Real(out, g_ErrorOccurred ? 1.0 : 0.0); }
bool SetErrorOccurred(CInstance*, int32_t, RValue* value)
{
    // The limit is one half: 0.5 sets the flag and 0.4 clears it. Negative numbers and NaN clear
    // it too.
    g_ErrorOccurred = Number(value) >= 0.5;
    return true;
}
bool GetErrorLast(CInstance*, int32_t, RValue* out) { return StringRecord(out, g_LastErrorText); }
bool SetErrorLast(CInstance*, int32_t, RValue* value)
{
    // Follows the caption rule, so writing a number to error_last empties the text. The
    // error_occurred flag is left alone, as the two are written separately.
    SetStringRecord(&g_LastErrorText, value);
    return true;
}

bool GetApplicationSurface(CInstance*, int32_t, RValue* out)
{
    return Reference(out, REFTYPE_SURFACE, g_ApplicationSurface);
}
bool GetPageSize(CInstance*, int32_t, RValue* out)
{
    // Answers as a 64-bit integer, unlike the other numeric rows here, which answer as reals.
    RValue_AssignInt64(out, g_FontTexturePageSize);
    return true;
}
bool SetPageSize(CInstance*, int32_t, RValue* value)
{
    g_FontTexturePageSize = Arg_GetInt32(value, 0);
    return true;
}

constexpr GlobalVariableRow kCaptionRows[] = {
    {"show_score", GetShownFlag<&g_ShowScore>, SetShowScore},
    {"show_lives", GetShownFlag<&g_ShowLives>, SetShownFlag<&g_ShowLives>},
    {"show_health", GetShownFlag<&g_ShowHealth>, SetShownFlag<&g_ShowHealth>},
    {"caption_score", GetCaption<&g_CaptionScore>, SetCaption<&g_CaptionScore>},
    {"caption_lives", GetCaption<&g_CaptionLives>, SetCaption<&g_CaptionLives>},
    {"caption_health", GetCaption<&g_CaptionHealth>, SetCaption<&g_CaptionHealth>},
};

constexpr GlobalVariableRow kTimeRows[] = {
    {"fps", GetFPS, nullptr},
    {"fps_real", GetRealFPS, nullptr},
    {"current_time", GetCurrentTime, nullptr},
    {"current_year", GetCalendar<Year>, nullptr},
    {"current_month", GetCalendar<Month>, nullptr},
    {"current_day", GetCalendar<Day>, nullptr},
    {"current_weekday", GetCalendar<Weekday>, nullptr},
    {"current_hour", GetCalendar<Hour>, nullptr},
    {"current_minute", GetCalendar<Minute>, nullptr},
    {"current_second", GetCalendar<Second>, nullptr},
    {"event_type", GetEvent<&CurrentEventState::type>, nullptr},
    {"event_number", GetEvent<&CurrentEventState::subtype>, nullptr},
    {"event_object", GetEvent<&CurrentEventState::object>, nullptr},
    {"event_action", GetEvent<&CurrentEventState::action>, nullptr},
    {"error_occurred", GetErrorOccurred, SetErrorOccurred},
    {"error_last", GetErrorLast, SetErrorLast},
};

// Only the page size can be written. The application surface is handed out as a surface reference,
// and its row has no setter.
constexpr GlobalVariableRow kGlobalSystemRows[] = {
    {"application_surface", GetApplicationSurface, nullptr},
    {"font_texture_page_size", GetPageSize, SetPageSize},
};

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_CaptionRows() { return kCaptionRows; }
std::span<const GlobalVariableRow> GlobalVariables_TimeRows() { return kTimeRows; }
std::span<const GlobalVariableRow> GlobalVariables_SystemRows() { return kGlobalSystemRows; }
