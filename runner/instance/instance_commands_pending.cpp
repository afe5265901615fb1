// Stands in for the room table and the debugger link until they are built.
// The rooms that exist are those of the game's room order in the header;
// the debugger link never asks for a restart and keeps no event lines.
#include "runner/instance/instance_commands_services.h"
#include "runner/shell/game_data.h"

int32_t g_CurrentRoomIndex = 0;
int32_t g_TransitionKind = 0;

namespace {

CodeIndexList RoomOrder()
{
    const auto count = g_GameHeader.roomOrderCount > 0 ? static_cast<uint32_t>(g_GameHeader.roomOrderCount) : 0u;
    return {count, g_GameHeader.roomOrderOffset};
}

int32_t RoomAt(uint32_t position) { return static_cast<int32_t>(GameData_ListEntry(RoomOrder(), position)); }

// The room's place in the order; -1 when it is not in it.
int32_t PositionOf(int32_t room)
{
    const CodeIndexList order = RoomOrder();
    for (uint32_t i = 0; i < order.count; ++i)
        if (RoomAt(i) == room) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

int32_t Room_Count()
{
    int32_t count = 0;
    for (uint32_t i = 0; i < RoomOrder().count; ++i)
        if (RoomAt(i) >= count) count = RoomAt(i) + 1;
    return count;
}

bool Room_Exists(int32_t room) { return room >= 0 && PositionOf(room) >= 0; }

int32_t Room_First() { return RoomOrder().count > 0 ? RoomAt(0) : -1; }

int32_t Room_Last() { return RoomOrder().count > 0 ? RoomAt(RoomOrder().count - 1) : -1; }

int32_t Room_Next(int32_t room)
{
    const int32_t position = PositionOf(room);
    if (position < 0 || static_cast<uint32_t>(position) + 1 >= RoomOrder().count) return -1;
    return RoomAt(static_cast<uint32_t>(position) + 1);
}

int32_t Room_Previous(int32_t room)
{
    const int32_t position = PositionOf(room);
    return position > 0 ? RoomAt(static_cast<uint32_t>(position) - 1) : -1;
}

bool DebuggerLink_RestartPending() { return false; }
void Debug_AddEvent(const char* /*text*/, int32_t /*category*/) {}
