// The view_ built-ins: the eight view records of the current room, as the
// view_* built-in variables read and write them. A view number outside 0-7,
// negative ones too, stands for view 0.
#include <cmath>

#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gr_view.h"
#include "runner/room/camera/camera_builtins.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Null comes back only while no room is current, so each caller's null test stands for "no room"
// and never for a bad view number.
RoomView* ViewArgs_View(const RValue* args)
{
    if (g_RunRoom == nullptr) return nullptr;
    // The unsigned cast folds both range checks into one comparison: -1 turns into 4294967295,
    // which is not below the view count, so it falls to index 0 just as 8 does.
    const auto n = static_cast<uint32_t>(Arg_GetInt32(args, 0));
    return &g_RunRoom->m_Views[n < kRoomViewCount ? n : 0];
}

// Rounds before narrowing, so 2.7 is stored as 3. With the default rounding mode a tie goes to the
// even neighbour: 2.5 gives 2 and 3.5 gives 4.
int32_t ViewArgs_Rounded(const RValue* args) { return Real_TruncateToInt32(std::nearbyint(Arg_GetReal(args, 1))); }

}  // namespace

void F_ViewGetCamera(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const RoomView* view = ViewArgs_View(args);
    // Without a room this answers 0, while the other getters here answer -1.
    RValue_AssignReal(&result, view != nullptr ? view->cameraId : 0);
}

void F_ViewGetVisible(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const RoomView* view = ViewArgs_View(args);
    // Three answers are possible: 1 shown, 0 hidden, -1 when there is no room to ask.
    RValue_AssignReal(&result, view != nullptr ? (view->visible ? 1 : 0) : -1);
}

namespace {

// The port field is a template argument, so one body serves all four getters, and the wrappers at
// the end of the file each fix one field.
template <int32_t RoomView::*Port>
void F_ViewGetPort(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const RoomView* view = ViewArgs_View(args);
    RValue_AssignReal(&result, view != nullptr ? view->*Port : -1);
}

}  // namespace

void F_ViewGetSurfaceId(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const RoomView* view = ViewArgs_View(args);
    // The result's old value is let go before the typed reference is put in its place. With no
    // room the reference carries -1, the same id that marks a view without a surface of its own.
    RValue_Release(&result);
    RValue_InitRefTyped(&result, REFTYPE_SURFACE, view != nullptr ? view->surfaceId : -1);
}

void F_ViewSetCamera(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // The value argument is read only once a view is found; without a room nothing is stored.
    if (RoomView* view = ViewArgs_View(args)) view->cameraId = ViewArgs_Rounded(args);
}

void F_ViewSetVisible(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Rounding comes before the comparison, so under the default mode 0.5 rounds to 0 and hides
    // the view, 0.6 rounds to 1 and shows it, and negative numbers hide it.
    if (RoomView* view = ViewArgs_View(args)) view->visible = std::nearbyint(Arg_GetReal(args, 1)) > 0.5;
}

namespace {

template <int32_t RoomView::*Port>
void F_ViewSetPort(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    if (RoomView* view = ViewArgs_View(args)) view->*Port = ViewArgs_Rounded(args);
    // The flag is raised on each call, even when the port keeps its value or no room took it.
    GR_MarkViewDirty();
}

}  // namespace

void F_ViewSetSurfaceId(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Unlike in the other setters, the value is read before the view is looked up, so the surface
    // argument is checked even with no room.
    const auto surface = static_cast<int32_t>(Arg_GetRef(args, 1, REFTYPE_SURFACE));
    if (RoomView* view = ViewArgs_View(args)) view->surfaceId = surface;
}

// The graphics layer's view-changed flag: the culling planes are worked out
// again before they are next read.
void GR_MarkViewDirty() { g_View.frustumStale = true; }

void F_ViewGetXport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewGetPort<&RoomView::portX>(result, self, other, argc, args);
}

void F_ViewGetYport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewGetPort<&RoomView::portY>(result, self, other, argc, args);
}

void F_ViewGetWport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewGetPort<&RoomView::portWidth>(result, self, other, argc, args);
}

void F_ViewGetHport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewGetPort<&RoomView::portHeight>(result, self, other, argc, args);
}

// The result is passed along only to fit the shared signature: the setter template leaves it
// untouched.
void F_ViewSetXport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewSetPort<&RoomView::portX>(result, self, other, argc, args);
}

void F_ViewSetYport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewSetPort<&RoomView::portY>(result, self, other, argc, args);
}

void F_ViewSetWport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewSetPort<&RoomView::portWidth>(result, self, other, argc, args);
}

void F_ViewSetHport(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
{
    F_ViewSetPort<&RoomView::portHeight>(result, self, other, argc, args);
}
