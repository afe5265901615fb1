// The current room's rows: its instances, size, caption, speed and flags,
// and its eight legacy backgrounds and views, chosen by the array index
// (index 8 and above, and no index, choose the first). Without a room the
// getters answer -1 and the setters do nothing.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "runner/assets/background.h"
#include "runner/core/error/error.h"
#include "runner/core/timing.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/global_variables_internal.h"
#include "runner/room/variables/instance_variables_internal.h"
#include "runner/script/argument_getters.h"

using namespace instance_variables;
using namespace global_variables;

namespace {

// Maps the room built-ins onto the fields of g_RunRoom, the one piece of state nearly every row
// depends on. Simple room fields have their own getter and setter, while background and view
// fields share templates that take the record type and the field as compile-time arguments. Those
// templates go through RecordAt, which turns the script's array index into a record, or into null
// when there is no room. Values pass through the conversion rules on the way in, and flags go out
// as 1 or 0. This constant is the usual answer without a room.
constexpr double kNoRoom = -1.0;

size_t RecordIndex(int32_t index, int32_t count)
{
    // The unsigned cast lets one comparison catch both ends. With a count of 8, index 7 stays 7,
    // index 8 becomes 0, and -1 turns into 4294967295 and becomes 0 as well.
    return static_cast<uint32_t>(index) < static_cast<uint32_t>(count) ? static_cast<size_t>(index) : 0;
}

bool GetInstanceCount(CInstance*, int32_t, RValue* out)
{
    // Counts the active list only, the same list GlobalVar_GetInstanceId walks, so valid
    // instance_id indices run from 0 to this number minus 1.
    return Real(out, g_RunRoom != nullptr ? g_RunRoom->m_Active.count : kNoRoom);
}

bool GetRoomWidth(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? g_RunRoom->m_width : kNoRoom);
}
bool SetRoomWidth(CInstance*, int32_t, RValue* value)
{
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
    // Three answers are possible: 1 or 0 for the flag, and -1 when there is no room to ask.
    return Real(out, g_RunRoom != nullptr ? (g_RunRoom->m_persistent ? 1.0 : 0.0) : kNoRoom);
}
bool SetRoomPersistent(CInstance*, int32_t, RValue* value)
{
    if (g_RunRoom != nullptr) g_RunRoom->m_persistent = SwitchRule(value);
    return true;
}

bool GetCaption(CInstance*, int32_t, RValue* out)
{
    // Being a text, the caption reads as empty without a room where the numeric rows give -1.
    return String(out, g_RunRoom != nullptr ? g_RunRoom->m_caption.c_str() : "");
}
bool SetCaption(CInstance*, int32_t, RValue* value)
{
    if (g_RunRoom == nullptr) return true;
    // A value that isn't a string is not converted: assigning 5 empties the caption and does not
    // store "5".
    g_RunRoom->m_caption = RValue_Kind(value) == VALUE_STRING ? RValue_GetStringOrEmpty(value) : "";
    // Set even when the caption was just emptied, so a blank caption written by a script still
    // counts as having been given.
    g_RunRoom->m_hasCaption = true;
    return true;
}

bool GetRoomSpeed(CInstance*, int32_t, RValue* out) { return Real(out, GameClock_GetFPS(&g_GameClock)); }
// The test takes the rounded number, the clock the number itself: 0.6 runs at 0.6.
// The rounded number is a 32-bit integer, which NaN and numbers beyond it are
// not: they are refused rather than handed to the clock.
bool SetRoomSpeed(CInstance*, int32_t, RValue* value)
{
    const double speed = Number(value);
    // In the default rounding mode halves go to the even number: 0.5 becomes 0 and is refused,
    // while 0.6 becomes 1 and passes.
    const double rounded = std::nearbyint(speed);
    // Written as a negated range test so that NaN, which fails every comparison, lands in the
    // refusal. Turning it round into two "out of range" tests would let NaN through.
    if (!(rounded >= 1.0 && rounded <= static_cast<double>(INT32_MAX))) {
        Error_Show("Trying to set the room speed to a value <= 0.");
        // The one setter here that returns false; the clock keeps its earlier speed.
        return false;
    }
    GameClock_SetFPS(&g_GameClock, speed);
    return true;
}

// --- fields of the current room's legacy backgrounds and views ----------------------

template <typename Record>
Record* RecordAt(int32_t index);

// Null means only that there is no room, since a bad index has already been turned into 0. The
// pointer leads into the current room's own array, so callers use it at once and must not keep it
// across a room change.
template <>
RoomBackground* RecordAt<RoomBackground>(int32_t index)
{
    return g_RunRoom != nullptr ? &g_RunRoom->m_Backgrounds[RecordIndex(index, kRoomBackgroundCount)] : nullptr;
}

// Same contract as for backgrounds, with the index limited by the number of views.
template <>
RoomView* RecordAt<RoomView>(int32_t index)
{
    return g_RunRoom != nullptr ? &g_RunRoom->m_Views[RecordIndex(index, kRoomViewCount)] : nullptr;
}

// The member pointer is a template argument, so each field gets its own plain function that fits
// the table's getter signature, without any field lookup at run time.
template <typename Record, bool Record::*Field>
bool GetBool(CInstance*, int32_t index, RValue* out)
{
    const Record* record = RecordAt<Record>(index);
    return Real(out, record != nullptr ? (record->*Field ? 1.0 : 0.0) : kNoRoom);
}

template <typename Record, bool Record::*Field>
bool SetBool(CInstance*, int32_t index, RValue* value)
{
    // The script value goes through SwitchRule only when there is a record to write to; otherwise
    // the write is dropped and still reported as handled.
    if (Record* record = RecordAt<Record>(index)) record->*Field = SwitchRule(value);
    return true;
}

template <typename Record, uint32_t Record::*Field>
bool GetColour(CInstance*, int32_t index, RValue* out)
{
    const Record* record = RecordAt<Record>(index);
    // The cast makes colours with the top bit set read as negative: 0x00FFFFFF gives 16777215, but
    // 0xFFFFFFFF gives -1, the same number as having no room.
    return Real(out, record != nullptr ? static_cast<int32_t>(record->*Field) : kNoRoom);
}

template <typename Record, uint32_t Record::*Field>
bool SetColour(CInstance*, int32_t index, RValue* value)
{
    // The cast back to unsigned keeps the bits, so writing -1 stores 0xFFFFFFFF and a later read
    // returns -1 again.
    if (Record* record = RecordAt<Record>(index)) record->*Field = static_cast<uint32_t>(IntegerRule(value));
    return true;
}

// A view's area, port and angle changes mark the views changed, room or not.
template <typename Record, int32_t Record::*Field, bool MarksView = false>
bool GetInt(CInstance*, int32_t index, RValue* out)
{
    const Record* record = RecordAt<Record>(index);
    // MarksView has no effect on reading; the flag matters only in the setter.
    return Real(out, record != nullptr ? record->*Field : kNoRoom);
}

template <typename Record, int32_t Record::*Field, bool MarksView = false>
bool SetInt(CInstance*, int32_t index, RValue* value)
{
    // The field is stored before the views are marked, so whatever reacts to the mark finds the
    // new value in place.
    if (Record* record = RecordAt<Record>(index)) record->*Field = IntegerRule(value);
    if (MarksView) GR_MarkViewDirty();
    return true;
}

template <typename Record, float Record::*Field>
bool GetFloat(CInstance*, int32_t index, RValue* out)
{
    const Record* record = RecordAt<Record>(index);
    // Fields are floats and scripts see doubles, so a value may come back slightly changed: 0.1
    // reads as about 0.100000001, while 0.5 is exact.
    return Real(out, record != nullptr ? record->*Field : kNoRoom);
}

template <typename Record, float Record::*Field, bool MarksView = false>
bool SetFloat(CInstance*, int32_t index, RValue* value)
{
    if (Record* record = RecordAt<Record>(index)) record->*Field = NumberAsFloat(value);
    // The flag is fixed per row in the table. Rows such as view_xview and view_angle pass true,
    // while background fields keep the default and mark nothing.
    if (MarksView) GR_MarkViewDirty();
    return true;
}

bool GetBackgroundColour(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? g_RunRoom->m_colour : kNoRoom);
}
bool SetBackgroundColour(CInstance*, int32_t, RValue* value)
{
    // The room's colour is a single value, so the array index is ignored here, unlike for
    // background_blend.
    if (g_RunRoom != nullptr) g_RunRoom->m_colour = static_cast<uint32_t>(IntegerRule(value));
    return true;
}
bool GetShowColour(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? (g_RunRoom->m_showColour ? 1.0 : 0.0) : kNoRoom);
}
bool SetShowColour(CInstance*, int32_t, RValue* value)
{
    if (g_RunRoom != nullptr) g_RunRoom->m_showColour = SwitchRule(value);
    return true;
}

// The size of the background asset the record names; 0 when there is none.
bool GetBackgroundSize(int32_t index, bool height, RValue* out)
{
    const RoomBackground* record = RecordAt<RoomBackground>(index);
    int32_t width = 0;
    int32_t tall = 0;
    // The record is tested first, so its asset number is read only when it exists. Without a room
    // the size is therefore 0 and not -1.
    if (record == nullptr || !Background_GetSize(record->backgroundIndex, &width, &tall)) return Real(out, 0.0);
    return Real(out, height ? tall : width);
}
bool GetBackgroundWidth(CInstance*, int32_t index, RValue* out) { return GetBackgroundSize(index, false, out); }
bool GetBackgroundHeight(CInstance*, int32_t index, RValue* out) { return GetBackgroundSize(index, true, out); }

bool GetViewEnabled(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? (g_RunRoom->m_enableViews ? 1.0 : 0.0) : kNoRoom);
}
bool SetViewEnabled(CInstance*, int32_t, RValue* value)
{
    // One switch for the whole room, separate from view_visible, which is kept for each view.
    if (g_RunRoom != nullptr) g_RunRoom->m_enableViews = SwitchRule(value);
    return true;
}
bool GetViewCurrent(CInstance*, int32_t, RValue* out)
{
    return Real(out, g_RunRoom != nullptr ? View_GetCurrent() : kNoRoom);
}
bool GetViewSurface(CInstance*, int32_t index, RValue* out)
{
    const RoomView* record = RecordAt<RoomView>(index);
    // The kind of the answer differs: a surface reference when there is a room, a plain -1 when
    // there is none.
    return record != nullptr ? Reference(out, REFTYPE_SURFACE, record->surfaceId) : Real(out, kNoRoom);
}
bool SetViewSurface(CInstance*, int32_t index, RValue* value)
{
    // The argument is validated before the record is looked up, so the check runs even when there
    // is no room to store the result in.
    const int32_t surface = Arg_GetRefValidated(value, 0, REFTYPE_SURFACE, nullptr, true);
    if (RoomView* record = RecordAt<RoomView>(index)) record->surfaceId = surface;
    return true;
}
bool GetViewCamera(CInstance*, int32_t index, RValue* out)
{
    const RoomView* record = RecordAt<RoomView>(index);
    // Without a room this answers 0 and not -1, which is why view_camera has its own getter while
    // its setter is the shared SetInt.
    return Real(out, record != nullptr ? record->cameraId : 0.0);
}

using BG = RoomBackground;
using LV = RoomView;

// Both spellings of colour have rows of their own that share one pair of functions, so either name
// reads and writes the same field. When adding a view row, pass true as the last setter argument
// if the field changes the view's area, port or angle; leaving it out stores the value without
// marking the views.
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
    {"background_visible", GetBool<BG, &BG::visible>, SetBool<BG, &BG::visible>},
    {"background_foreground", GetBool<BG, &BG::foreground>, SetBool<BG, &BG::foreground>},
    {"background_index", GetInt<BG, &BG::backgroundIndex>, SetInt<BG, &BG::backgroundIndex>},
    {"background_x", GetFloat<BG, &BG::x>, SetFloat<BG, &BG::x>},
    {"background_y", GetFloat<BG, &BG::y>, SetFloat<BG, &BG::y>},
    {"background_width", GetBackgroundWidth, nullptr},
    {"background_height", GetBackgroundHeight, nullptr},
    {"background_htiled", GetBool<BG, &BG::tileHorizontally>, SetBool<BG, &BG::tileHorizontally>},
    {"background_vtiled", GetBool<BG, &BG::tileVertically>, SetBool<BG, &BG::tileVertically>},
    {"background_xscale", GetFloat<BG, &BG::xScale>, SetFloat<BG, &BG::xScale>},
    {"background_yscale", GetFloat<BG, &BG::yScale>, SetFloat<BG, &BG::yScale>},
    {"background_hspeed", GetFloat<BG, &BG::horizontalSpeed>, SetFloat<BG, &BG::horizontalSpeed>},
    {"background_vspeed", GetFloat<BG, &BG::verticalSpeed>, SetFloat<BG, &BG::verticalSpeed>},
    {"background_blend", GetColour<BG, &BG::blend>, SetColour<BG, &BG::blend>},
    {"background_alpha", GetFloat<BG, &BG::alpha>, SetFloat<BG, &BG::alpha>},
    {"view_enabled", GetViewEnabled, SetViewEnabled},
    {"view_current", GetViewCurrent, nullptr},
    {"view_visible", GetBool<LV, &LV::visible>, SetBool<LV, &LV::visible>},
    {"view_xview", GetFloat<LV, &LV::viewX>, SetFloat<LV, &LV::viewX, true>},
    {"view_yview", GetFloat<LV, &LV::viewY>, SetFloat<LV, &LV::viewY, true>},
    {"view_wview", GetFloat<LV, &LV::viewWidth>, SetFloat<LV, &LV::viewWidth, true>},
    {"view_hview", GetFloat<LV, &LV::viewHeight>, SetFloat<LV, &LV::viewHeight, true>},
    {"view_xport", GetInt<LV, &LV::portX>, SetInt<LV, &LV::portX, true>},
    {"view_yport", GetInt<LV, &LV::portY>, SetInt<LV, &LV::portY, true>},
    {"view_wport", GetInt<LV, &LV::portWidth>, SetInt<LV, &LV::portWidth, true>},
    {"view_hport", GetInt<LV, &LV::portHeight>, SetInt<LV, &LV::portHeight, true>},
    {"view_angle", GetFloat<LV, &LV::angle>, SetFloat<LV, &LV::angle, true>},
    {"view_hborder", GetInt<LV, &LV::borderX>, SetInt<LV, &LV::borderX>},
    {"view_vborder", GetInt<LV, &LV::borderY>, SetInt<LV, &LV::borderY>},
    {"view_hspeed", GetInt<LV, &LV::speedX>, SetInt<LV, &LV::speedX>},
    {"view_vspeed", GetInt<LV, &LV::speedY>, SetInt<LV, &LV::speedY>},
    {"view_object", GetInt<LV, &LV::followObject>, SetInt<LV, &LV::followObject>},
    {"view_surface_id", GetViewSurface, SetViewSurface},
    {"view_camera", GetViewCamera, SetInt<LV, &LV::cameraId>},
};

}  // namespace

std::span<const GlobalVariableRow> GlobalVariables_RoomRows() { return kRoomRows; }

bool GlobalVar_GetInstanceId(CInstance*, int32_t index, RValue* out)
{
    // The upper bound is what keeps the walk inside the list: the loop doesn't test for null, so
    // the count and the links must agree.
    if (g_RunRoom != nullptr && index >= 0 && index < g_RunRoom->m_Active.count) {
        const CInstance* instance = g_RunRoom->m_Active.first;
        // Index 0 takes the first instance and index 2 follows the link twice. The cost grows with
        // the index, so a script that reads every id this way walks the list again each time.
        for (int32_t i = 0; i < index; ++i) instance = instance->m_pNext;
        return Reference(out, REFTYPE_INSTANCE, instance->i_id);
    }
    // No room, a negative index and an index past the end all answer the plain number -4; only a
    // found instance gives a reference.
    return Real(out, -4.0);
}
