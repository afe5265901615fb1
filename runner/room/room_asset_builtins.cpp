// The room_* built-ins that read and change one setting of a room asset, add
// rooms and edit their instance records. A room argument must lie inside the
// table (room_exists and room_get_name excepted); an empty slot and a view
// number outside 0-7 change nothing.
#include "runner/room/room_asset_builtins.h"

#include "runner/core/error/error.h"
#include "runner/gfx/graphics_results.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"
#include "runner/script/argument_getters.h"

namespace {

// The room asset of the argument, range-checked; null for an empty slot.
CRoom* RoomAsset_Room(const RValue* args, int32_t index)
{
    // The range check comes first, so Room_Get sees only an index the table has; callers need to
    // test just for the empty slot.
    return Room_Get(Arg_GetRefInRange(args, index, REFTYPE_ROOM, Room_Count()));
}

// The view record of the argument; null outside 0-7 (compared unsigned).
RoomView* RoomAsset_View(CRoom* room, const RValue* args, int32_t index)
{
    // The unsigned cast lets one comparison reject both ends: -1 becomes 4294967295, which is not
    // below the view count. The argument is read even when the room is null.
    const auto view = static_cast<uint32_t>(Arg_GetInt32(args, index));
    if (room == nullptr || view >= static_cast<uint32_t>(kRoomViewCount)) return nullptr;
    return &room->m_Views[view];
}

}  // namespace

// Self and other stay unnamed because no handler here uses them.
#define ROOM_BUILTIN(name) void name(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)

ROOM_BUILTIN(F_RoomExists)
{
    (void)argc;
    const int64_t room = Arg_GetRef(args, 0, REFTYPE_ROOM);
    // The 64-bit value is checked before it is narrowed; 4294967296 would otherwise turn into 0
    // and ask about the first room.
    RValue_InitBool(&result, room >= 0 && room <= INT32_MAX && Room_Exists(static_cast<int32_t>(room)));
}

ROOM_BUILTIN(F_RoomGetName)
{
    (void)argc;
    const int64_t room = Arg_GetRef(args, 0, REFTYPE_ROOM);
    const bool inRange = room >= INT32_MIN && room <= INT32_MAX;
    // A value that does not fit 32 bits is looked up as -1 rather than as whatever its low bits
    // spell.
    RValue_InitString(&result, Room_GetName(inRange ? static_cast<int32_t>(room) : -1));
}

ROOM_BUILTIN(F_RoomGetInfo)
{
    const CRoom* room = RoomAsset_Room(args, 0);
    // Set before the empty-slot test, so such a room yields undefined instead of a struct.
    RValue_InitUndefined(&result);
    if (room == nullptr) return;
    RoomInfoParts parts;
    // The order here is the script's argument order: argument 1 fills views, argument 5
    // tilemapData.
    bool* flags[] = {&parts.views, &parts.instances, &parts.layers, &parts.elements, &parts.tilemapData};
    // Omitted arguments keep the defaults of RoomInfoParts, which are all true. With argc 3 only
    // views and instances are read; arguments past the fifth are ignored.
    for (int32_t i = 1; i < argc && i <= 5; ++i) *flags[i - 1] = Arg_GetBool(args, i);
    Room_BuildInfo(room, parts, &result);
}

ROOM_BUILTIN(F_RoomSetWidth)
{
    (void)result, (void)argc;
    if (CRoom* room = RoomAsset_Room(args, 0)) room->m_width = Arg_GetInt32(args, 1);
}

ROOM_BUILTIN(F_RoomSetHeight)
{
    (void)result, (void)argc;
    if (CRoom* room = RoomAsset_Room(args, 0)) room->m_height = Arg_GetInt32(args, 1);
}

ROOM_BUILTIN(F_RoomSetPersistent)
{
    (void)result, (void)argc;
    if (CRoom* room = RoomAsset_Room(args, 0)) room->m_persistent = Arg_GetBool(args, 1);
}

ROOM_BUILTIN(F_RoomSetBackgroundColour)
{
    (void)result, (void)argc;
    CRoom* room = RoomAsset_Room(args, 0);
    if (room == nullptr) return;
    // The colour is kept as the raw 32 bits of the argument, while argument 2 separately decides
    // whether it is shown.
    room->m_colour = static_cast<uint32_t>(Arg_GetInt32(args, 1));
    room->m_showColour = Arg_GetBool(args, 2);
}

ROOM_BUILTIN(F_RoomSetViewport)
{
    (void)result, (void)argc;
    // A null room passes through RoomAsset_View, so this single test covers both an empty slot and
    // a bad view number.
    RoomView* view = RoomAsset_View(RoomAsset_Room(args, 0), args, 1);
    if (view == nullptr) return;
    view->visible = Arg_GetBool(args, 2);
    view->portX = Arg_GetInt32(args, 3);
    view->portY = Arg_GetInt32(args, 4);
    view->portWidth = Arg_GetInt32(args, 5);
    view->portHeight = Arg_GetInt32(args, 6);
}

ROOM_BUILTIN(F_RoomGetViewport)
{
    (void)argc;
    const RoomView* view = RoomAsset_View(RoomAsset_Room(args, 0), args, 1);
    if (view == nullptr) {
        // Five zeros keep the array the same length as a real answer, so a script can index it
        // without checking; a hidden view with an empty port looks the same.
        Graphics_ReturnRealArray(&result, 5, 0.0, 0.0, 0.0, 0.0, 0.0);
        return;
    }
    Graphics_ReturnRealArray(&result, 5, view->visible ? 1.0 : 0.0, static_cast<double>(view->portX),
                             static_cast<double>(view->portY), static_cast<double>(view->portWidth),
                             static_cast<double>(view->portHeight));
}

ROOM_BUILTIN(F_RoomSetViewEnabled)
{
    (void)result, (void)argc;
    if (CRoom* room = RoomAsset_Room(args, 0)) room->m_enableViews = Arg_GetBool(args, 1);
}

ROOM_BUILTIN(F_RoomAdd)
{
    (void)argc, (void)args;
    RValue_InitReal(&result, Room_Add());
}

// The copy's view cameras belong to an asset, not to a live room: a room's
// end must not free them.
ROOM_BUILTIN(F_RoomDuplicate)
{
    (void)argc;
    // The copy is a separate table entry, and its index is the result.
    const int32_t copy = Room_Duplicate(Arg_GetRefInRange(args, 0, REFTYPE_ROOM, Room_Count()));
    // The lookup doubles as the check that a copy was made.
    if (CRoom* room = Room_Get(copy)) {
        for (const RoomView& view : room->m_Views)
            if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->m_roomCamera = false;
    }
    RValue_InitReal(&result, copy);
}

ROOM_BUILTIN(F_RoomAssign)
{
    (void)result, (void)argc;
    const int32_t destination = Arg_GetRefInRange(args, 0, REFTYPE_ROOM, Room_Count());
    const int32_t source = Arg_GetRefInRange(args, 1, REFTYPE_ROOM, Room_Count());
    // Both indices have passed the range check by now, so this reports a failure of the assignment
    // itself.
    if (!Room_Assign(destination, source)) Error_Show("Error assigning a room.");
}

ROOM_BUILTIN(F_RoomInstanceAdd)
{
    (void)argc;
    CRoom* room = RoomAsset_Room(args, 0);
    // Stays -1 for an empty slot, and the result is then an instance reference holding -1.
    int32_t id = -1;
    // The position is cut to whole numbers toward zero: 10.7 is stored as 10 and -10.7 as -10. A
    // record with a negative object index is stored too, but CopyFrom makes no instance from it.
    // Shared records are copied first, so a live room built from this asset keeps its own list.
    if (room != nullptr) id = room->AddInstanceRecord(Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetInt32(args, 3));
    RValue_InitRefTyped(&result, REFTYPE_INSTANCE, id);
}

ROOM_BUILTIN(F_RoomInstanceClear)
{
    (void)result, (void)argc;
    // Only the instance list is emptied, on a fresh copy of the records; the tiles remain.
    if (CRoom* room = RoomAsset_Room(args, 0)) room->FreeInstanceRecords();
}

ROOM_BUILTIN(F_RoomGetCamera)
{
    (void)argc;
    const RoomView* view = RoomAsset_View(RoomAsset_Room(args, 0), args, 1);
    // The result is -1 for a missing view, the same number that Room_UpdateViews treats as a view
    // without a camera.
    RValue_InitReal(&result, view != nullptr ? view->cameraId : -1);
}

ROOM_BUILTIN(F_RoomSetCamera)
{
    (void)result, (void)argc;
    // The id is stored as given, with no lookup here; the camera it replaces is neither freed nor
    // changed.
    if (RoomView* view = RoomAsset_View(RoomAsset_Room(args, 0), args, 1)) view->cameraId = Arg_GetInt32(args, 2);
}

#undef ROOM_BUILTIN
