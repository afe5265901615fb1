// Room changes, restart and the end of the game: each only sets the pending
// room code, which the shell acts on after the frame.
#include "runner/room/room_commands.h"

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/room_codes.h"
#include "runner/core/run_flags.h"
#include "runner/debug/debugger_link.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_scopes.h"
#include "runner/instance/instance_world.h"
#include "runner/room/room_table.h"
#include "runner/script/code.h"

bool g_GameEndRunning = false;

namespace {

constexpr int32_t kDebugEventGameFlow = 2;

// The flag is cleared however the codes end, a script exception included.
class GameEndRunningScope {
public:
    GameEndRunningScope() { g_GameEndRunning = true; }
    ~GameEndRunningScope() { g_GameEndRunning = false; }
    GameEndRunningScope(const GameEndRunningScope&) = delete;
    GameEndRunningScope& operator=(const GameEndRunningScope&) = delete;
};

}  // namespace

void Command_RoomGoto(int32_t room, int32_t /*transition*/)
{
    if (g_NewRoomCode == ROOM_CODE_END || g_NewRoomCode == ROOM_CODE_STOP) {
        g_DebugConsole->Output("Unable to change room when exiting the game\n");
        return;
    }
    if (!Room_Exists(room)) {
        Error_Show("Unexisting room number: %d", room);
        g_NewRoomCode = ROOM_CODE_STOP;
        return;
    }
    g_TransitionKind = 0;
    g_NewRoomCode = room;
}

void Command_RoomRestart(int32_t transition) { Command_RoomGoto(g_CurrentRoomIndex, transition); }

void Command_RoomGotoNext(int32_t transition)
{
    if (g_CurrentRoomIndex == Room_Last()) {
        Error_Show("Moving to next room after the last room.");
        g_NewRoomCode = ROOM_CODE_STOP;
        return;
    }
    Command_RoomGoto(Room_Next(g_CurrentRoomIndex), transition);
}

void Command_RoomGotoPrevious(int32_t transition)
{
    if (g_CurrentRoomIndex == Room_First()) {
        Error_Show("Moving to previous room before the first room.");
        g_NewRoomCode = ROOM_CODE_STOP;
        return;
    }
    Command_RoomGoto(Room_Previous(g_CurrentRoomIndex), transition);
}

void Command_GameRestart()
{
    g_NewRoomCode = ROOM_CODE_RESTART;
    // Bit 0 of the header's debug byte is clear in a game built for debugging.
    if ((g_GameHeader.debugByte & 1u) == 0) Debug_AddEvent("Game restarted", kDebugEventGameFlow);
}

void Command_GameEnd()
{
    if (DebuggerLink_RestartPending()) return;
    {
        GameEndRunningScope running;
        // Emptied before the codes run, so that they run once even when one
        // of them ends the game again or throws.
        const CodeIndexList codes = g_GameEndCodes;
        g_GameEndCodes.count = 0;
        auto* global = reinterpret_cast<CInstance*>(g_pGlobalObject);
        for (uint32_t i = 0; i < codes.count; ++i) {
            CCode code(static_cast<int32_t>(GameData_ListEntry(codes, i)));
            DiscardedResult result;
            if (!Code_ExecuteChecked(global, global, &code, result.get(), 1))
                Error_ShowText(g_LastErrorText != nullptr ? g_LastErrorText->Text() : "");
        }
    }
    g_NewRoomCode = ROOM_CODE_END;
}
