// The current room's rows: its instances, size, caption, speed and flags,
// and its eight legacy backgrounds and views, chosen by the array index
// (index 8 and above, and no index, choose the first). Without a room the
// getters answer -1 and the setters do nothing.
#include <cmath>
#include <cstring>

#include "runner/core/error.h"
#include "runner/core/string_helpers.h"
#include "runner/core/timing.h"
#include "runner/core/value.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/script/argument_getters.h"
#include "runner/script/global_variables.h"
#include "runner/script/global_variables_internal.h"
#include "runner/script/global_variables_services.h"
#include "runner/script/instance_variables_internal.h"

using namespace instance_variables;
using namespace global_variables;

namespace {

// Gives each room, background and view variable the functions that read and write it and lists
// them by name in kRoomRows. A getter puts its answer in out through Real, String or Reference; a
// setter first converts the script's value, mostly through IntegerRule, SwitchRule or
// NumberAsFloat. Most per-record variables share a few templates, whose arguments pick the record
// type and the member, while RecordAt finds the record in the room's legacy state. The state
// behind them is g_RunRoom, except for room_speed, which lives in the game clock. Some getters
// depart from the usual -1 when there is no room.
constexpr double kNoRoom = -1.0;

// Called without testing g_RunRoom first, so callers test the returned pointer for null instead of
// the room.
RoomLegacyState* Legacy() { return Room_GetLegacyState(g_RunRoom); }

size_t RecordIndex(int32_t index)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, fails the
    // test and gives 0, just as 8 does, while 7 stays 7. The result can therefore index the record
    // arrays without a further check.
    return static_cast<uint32_t>(index) < LEGACY_RECORD_COUNT ? static_cast<size_t>(index) : 0;
}

bool GetInstanceCount(CInstance*, int32_t, RValue* out)
{
    // Counts the same list that GlobalVar_GetInstanceId walks, so the indices valid there run from
    // 0 to this number minus 1.
    return Real(out, g_RunRoom != nullptr ? g_RunRoom->m_Active.count : kNoRoom);
}

bool GetRoomWidth(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? g_RunRoom->m_width : kNoRoom);
}
bool SetRoomWidth(CInstance*, int32_t, RValue* value)
{
    // Without a room the value is not even converted, and the write still answers true, so the
    // script sees no failure. Only the member changes; nothing here reacts to the new size.
    if (g_RunRoom != nullptr) g_RunRoom->m_width = IntegerRule(value);
    return true;
}
bool GetRoomHeight(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? g_RunRoom->m_height : kNoRoom);
}
bool SetRoomHeight(CInstance*, int32_t, RValue* value)
{
    if (g_RunRoom != nullptr) g_RunRoom->m_height = IntegerRule(value);
    return true;
}
bool GetRoomPersistent(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? (g_RunRoom->m_persistent ? 1.0 : 0.0) : kNoRoom);
}
bool SetRoomPersistent(CInstance*, int32_t, RValue* value)
{
    if (g_RunRoom != nullptr) g_RunRoom->m_persistent = SwitchRule(value);
    return true;
}

bool GetCaption(CInstance*, int32_t, RValue* out)
{
    const RoomLegacyState* legacy = Legacy();
    // A missing room and a caption that was never set both read as an empty string, so a script
    // gets text here and not -1.
    return String(out, legacy != nullptr && legacy->caption != nullptr ? legacy->caption : "");
}
bool SetCaption(CInstance*, int32_t, RValue* value)
{
    RoomLegacyState* legacy = Legacy();
    if (legacy == nullptr) return true;
    // The legacy state owns its caption: the old text is released before its pointer is
    // overwritten, and the new text is stored as a duplicate, so it does not depend on the
    // script's value staying alive. A value that is not a string is not converted: assigning 5
    // leaves an empty caption.
    String_Free(legacy->caption);
    legacy->caption = String_Duplicate(RValue_Kind(value) == VALUE_STRING ? RValue_GetStringOrEmpty(value) : "");
    return true;
}

// The speed belongs to the game clock and not to the room, so reading and writing it work the same
// when no room is running.
bool GetRoomSpeed(CInstance*, int32_t, RValue* out) { return Real(out, GameClock_GetFPS(&g_GameClock)); }
// The test takes the rounded number, the clock the number itself: 0.6 runs at 0.6.
bool SetRoomSpeed(CInstance*, int32_t, RValue* value)
{
    const double speed = Number(value);
    // With the default rounding mode halves go to the even number, so 0.5 rounds to 0 and is
    // refused.
    if (std::nearbyint(speed) < 1.0) {
        Error_Show("Trying to set the room speed to a value <= 0.");
        // The only setter here that answers false; the clock keeps its former speed.
        return false;
    }
    GameClock_SetFPS(&g_GameClock, speed);
    return true;
}

// --- fields of the room's legacy state ----------------------------------------------

template <typename Record>
Record* RecordAt(int32_t index);

// RecordAt has a body only for the two record types specialised here; a template row using another
// type would need its own specialisation. Both answer null when there is no legacy state, which
// the templates below rely on to tell that there is no room.
template <>
LegacyBackground* RecordAt<LegacyBackground>(int32_t index)
{
    RoomLegacyState* legacy = Legacy();
    return legacy != nullptr ? &legacy->backgrounds[RecordIndex(index)] : nullptr;
}

template <>
LegacyView* RecordAt<LegacyView>(int32_t index)
{
    RoomLegacyState* legacy = Legacy();
    return legacy != nullptr ? &legacy->views[RecordIndex(index)] : nullptr;
}

// The member is a template argument, so each row gets a plain function of its own: GetByteFlag<BG,
// &BG::visible> with index 2 reads backgrounds[2].visible.
template <typename Record, uint8_t Record::*Field>
bool GetByteFlag(CInstance*, int32_t index, RValue* out)
{
    const Record* record = RecordAt<Record>(index);
    // The byte is handed out as stored, not reduced to 0 or 1; SetByteFlag is what limits script
    // writes to those two.
    return Real(out, record != nullptr ? record->*Field : kNoRoom);
}

template <typename Record, uint8_t Record::*Field>
bool SetByteFlag(CInstance*, int32_t index, RValue* value)
{
    if (Record* record = RecordAt<Record>(index)) record->*Field = SwitchRule(value) ? 1 : 0;
    return true;
}

// A view's area, port and angle changes mark the views changed, room or not.
template <typename Record, int32_t Record::*Field, bool MarksView = false>
bool GetInt(CInstance*, int32_t index, RValue* out)
{
    const Record* record = RecordAt<Record>(index);
    return Real(out, record != nullptr ? record->*Field : kNoRoom);
}

// MarksView is chosen in the row: view_xport passes true and raises the view-changed flag, while
// view_hborder leaves it false and only stores the number. A new row that moves or resizes a view
// needs the true.
template <typename Record, int32_t Record::*Field, bool MarksView = false>
bool SetInt(CInstance*, int32_t index, RValue* value)
{
    if (Record* record = RecordAt<Record>(index)) record->*Field = IntegerRule(value);
    if (MarksView) GR_MarkViewDirty();
    return true;
}

template <typename Record, float Record::*Field>
bool GetFloat(CInstance*, int32_t index, RValue* out)
{
    const Record* record = RecordAt<Record>(index);
    // The field is a float widened to a double, so a script that writes 0.1 reads back about
    // 0.100000001490116 and an exact comparison with 0.1 fails.
    return Real(out, record != nullptr ? record->*Field : kNoRoom);
}

template <typename Record, float Record::*Field, bool MarksView = false>
bool SetFloat(CInstance*, int32_t index, RValue* value)
{
    if (Record* record = RecordAt<Record>(index)) record->*Field = NumberAsFloat(value);
    if (MarksView) GR_MarkViewDirty();
    return true;
}

// The colour and its show switch exist once per room, not once per background, so the array index
// is ignored.
bool GetBackgroundColour(CInstance*, int32_t, RValue* out)
{
    const RoomLegacyState* legacy = Legacy();
    return Real(out, legacy != nullptr ? legacy->backgroundColour : kNoRoom);
}
bool SetBackgroundColour(CInstance*, int32_t, RValue* value)
{
    if (RoomLegacyState* legacy = Legacy()) legacy->backgroundColour = IntegerRule(value);
    return true;
}
bool GetShowColour(CInstance*, int32_t, RValue* out)
{
    const RoomLegacyState* legacy = Legacy();
    return Real(out, legacy != nullptr ? (legacy->showColour ? 1.0 : 0.0) : kNoRoom);
}
bool SetShowColour(CInstance*, int32_t, RValue* value)
{
    if (RoomLegacyState* legacy = Legacy()) legacy->showColour = SwitchRule(value);
    return true;
}

// The size of the background asset the record names; 0 when there is none.
bool GetBackgroundSize(int32_t index, bool height, RValue* out)
{
    const LegacyBackground* record = RecordAt<LegacyBackground>(index);
    int32_t width = 0;
    int32_t tall = 0;
    // The record is tested first because its index member is read for the lookup. Having no room
    // therefore gives 0 as well, unlike the -1 of the neighbouring getters.
    if (record == nullptr || !Background_GetSize(record->index, &width, &tall)) return Real(out, 0.0);
    return Real(out, height ? tall : width);
}
bool GetBackgroundWidth(CInstance*, int32_t index, RValue* out) { return GetBackgroundSize(index, false, out); }
bool GetBackgroundHeight(CInstance*, int32_t index, RValue* out) { return GetBackgroundSize(index, true, out); }

bool GetViewEnabled(CInstance*, int32_t, RValue* out)
{
    const RoomLegacyState* legacy = Legacy();
    return Real(out, legacy != nullptr ? (legacy->viewsEnabled ? 1.0 : 0.0) : kNoRoom);
}
bool SetViewEnabled(CInstance*, int32_t, RValue* value)
{
    // This is the switch for the room's views as a whole; each view also has its own visible flag,
    // which this leaves alone.
    if (RoomLegacyState* legacy = Legacy()) legacy->viewsEnabled = SwitchRule(value);
    return true;
}
bool GetViewCurrent(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? View_GetCurrent() : kNoRoom);
}
bool GetViewSurface(CInstance*, int32_t index, RValue* out)
{
    const LegacyView* record = RecordAt<LegacyView>(index);
    // With a room the answer is a surface reference, without one the plain number -1, so the kind
    // of the result differs as well as its value.
    return record != nullptr ? Reference(out, REFTYPE_SURFACE, record->surfaceId) : Real(out, kNoRoom);
}
bool SetViewSurface(CInstance*, int32_t index, RValue* value)
{
    // The argument is checked before the record is looked up, so this runs even when there is no
    // room to store the surface in.
    const int32_t surface = Arg_GetRefValidated(value, 0, REFTYPE_SURFACE, nullptr, true);
    if (LegacyView* record = RecordAt<LegacyView>(index)) record->surfaceId = surface;
    return true;
}
bool GetViewCamera(CInstance*, int32_t index, RValue* out)
{
    const LegacyView* record = RecordAt<LegacyView>(index);
    // Answers 0 without a room, not -1.
    return Real(out, record != nullptr ? record->cameraId : 0.0);
}

using BG = LegacyBackground;
using LV = LegacyView;

// Each row holds a name, a getter and a setter, with a null setter where the variable has none, as
// for instance_count or background_width. The color and colour spellings share the same functions,
// so both names act on one field. The view rows for area, port and angle pass true as the last
// template argument of their setter; view_camera pairs a getter of its own with the plain SetInt
// and does not mark the views.
constexpr GlobalVariableRow kRoomRows[] = {
    {"instance_count", GetInstanceCount, nullptr},
    {"instance_id", GlobalVar_GetInstanceId, nullptr},
    {"room_width", GetRoomWidth, SetRoomWidth},
    {"room_height", GetRoomHeight, SetRoomHeight},
    {"room_caption", GetCaption, SetCaption},
    {"room_speed", GetRoomSpeed, SetRoomSpeed},
    {"room_persistent", GetRoomPersistent, SetRoomPersistent},
    {"background_color", GetBackgroundColour, SetBackgroundColour},
    {"background_showcolor", GetShowColour, SetShowColour},
    {"background_colour", GetBackgroundColour, SetBackgroundColour},
    {"background_showcolour", GetShowColour, SetShowColour},
    {"background_visible", GetByteFlag<BG, &BG::visible>, SetByteFlag<BG, &BG::visible>},
    {"background_foreground", GetByteFlag<BG, &BG::foreground>, SetByteFlag<BG, &BG::foreground>},
    {"background_index", GetInt<BG, &BG::index>, SetInt<BG, &BG::index>},
    {"background_x", GetFloat<BG, &BG::x>, SetFloat<BG, &BG::x>},
    {"background_y", GetFloat<BG, &BG::y>, SetFloat<BG, &BG::y>},
    {"background_width", GetBackgroundWidth, nullptr},
    {"background_height", GetBackgroundHeight, nullptr},
    {"background_htiled", GetByteFlag<BG, &BG::htiled>, SetByteFlag<BG, &BG::htiled>},
    {"background_vtiled", GetByteFlag<BG, &BG::vtiled>, SetByteFlag<BG, &BG::vtiled>},
    {"background_xscale", GetFloat<BG, &BG::xscale>, SetFloat<BG, &BG::xscale>},
    {"background_yscale", GetFloat<BG, &BG::yscale>, SetFloat<BG, &BG::yscale>},
    {"background_hspeed", GetFloat<BG, &BG::hspeed>, SetFloat<BG, &BG::hspeed>},
    {"background_vspeed", GetFloat<BG, &BG::vspeed>, SetFloat<BG, &BG::vspeed>},
    {"background_blend", GetInt<BG, &BG::blend>, SetInt<BG, &BG::blend>},
    {"background_alpha", GetFloat<BG, &BG::alpha>, SetFloat<BG, &BG::alpha>},
    {"view_enabled", GetViewEnabled, SetViewEnabled},
    {"view_current", GetViewCurrent, nullptr},
    {"view_visible", GetByteFlag<LV, &LV::visible>, SetByteFlag<LV, &LV::visible>},
    {"view_xview", GetFloat<LV, &LV::xview>, SetFloat<LV, &LV::xview, true>},
    {"view_yview", GetFloat<LV, &LV::yview>, SetFloat<LV, &LV::yview, true>},
    {"view_wview", GetFloat<LV, &LV::wview>, SetFloat<LV, &LV::wview, true>},
    {"view_hview", GetFloat<LV, &LV::hview>, SetFloat<LV, &LV::hview, true>},
    {"view_xport", GetInt<LV, &LV::xport>, SetInt<LV, &LV::xport, true>},
    {"view_yport", GetInt<LV, &LV::yport>, SetInt<LV, &LV::yport, true>},
    {"view_wport", GetInt<LV, &LV::wport>, SetInt<LV, &LV::wport, true>},
    {"view_hport", GetInt<LV, &LV::hport>, SetInt<LV, &LV::hport, true>},
    {"view_angle", GetFloat<LV, &LV::angle>, SetFloat<LV, &LV::angle, true>},
    {"view_hborder", GetInt<LV, &LV::hborder>, SetInt<LV, &LV::hborder>},
    {"view_vborder", GetInt<LV, &LV::vborder>, SetInt<LV, &LV::vborder>},
    {"view_hspeed", GetInt<LV, &LV::hspeed>, SetInt<LV, &LV::hspeed>},
    {"view_vspeed", GetInt<LV, &LV::vspeed>, SetInt<LV, &LV::vspeed>},
    {"view_object", GetInt<LV, &LV::object>, SetInt<LV, &LV::object>},
    {"view_surface_id", GetViewSurface, SetViewSurface},
    {"view_camera", GetViewCamera, SetInt<LV, &LV::cameraId>},
};

}  // namespace

// The rows are a constant array private to this file, so the span stays valid for the whole run of
// the program.
std::span<const GlobalVariableRow> GlobalVariables_RoomRows() { return kRoomRows; }

bool GlobalVar_GetInstanceId(CInstance*, int32_t index, RValue* out)
{
    // Unlike the legacy records, an index out of range does not fall back to the first entry. The
    // bound on count also keeps the walk inside the list: index 2 follows m_pNext twice from
    // first. Each read walks from the start, so reading every id of n instances takes about n * n
    // / 2 steps.
    if (g_RunRoom != nullptr && index >= 0 && index < g_RunRoom->m_Active.count) {
        const CInstance* instance = g_RunRoom->m_Active.first;
        for (int32_t i = 0; i < index; ++i) instance = instance->m_pNext;
        return Reference(out, REFTYPE_INSTANCE, instance->i_id);
    }
    // A plain number and not an instance reference; the same answer covers no room, a negative
    // index and an index past the end.
    return Real(out, -4.0);
}
