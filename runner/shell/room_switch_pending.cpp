// Stands in for room switching, game start and game end until rooms exist:
// the game runs in one empty live room the size of the window, which game
// start makes and game end deletes; switching rooms keeps it.
#include "runner/core/console.h"
#include "runner/core/timing.h"
#include "runner/instance/instance_commands_services.h"
#include "runner/room/room.h"
#include "runner/shell/game_data.h"
#include "runner/shell/run_flags.h"
#include "runner/shell/startup_services.h"

namespace {

CRoom* s_liveRoom = nullptr;

void DeleteLiveRoom()
{
    delete s_liveRoom;
    s_liveRoom = nullptr;
    g_RunRoom = nullptr;
}

}  // namespace

void Runner_InitCaptionStrings() {}
void Runner_FreeCaptionStrings() {}

void Game_Prepare()
{
    if (g_GameHeader.hasGameSpeed) GameClock_SetFPS(&g_GameClock, g_GameHeader.gameSpeed);
}

bool Room_Prepare() { return true; }

void Run_StartGame()
{
    if (g_NewRoomCode == -100 || g_NewRoomCode == -400) {
        g_DebugConsole->Output("Game ended before loading first room\n");
        g_GameRunning = false;
        return;
    }
    g_NewRoomCode = -1;
    DeleteLiveRoom();
    s_liveRoom = new CRoom();
    s_liveRoom->m_width = g_GameHeader.windowWidth;
    s_liveRoom->m_height = g_GameHeader.windowHeight;
    g_RunRoom = s_liveRoom;
    g_CurrentRoomIndex = 0;
}

void Run_SwitchRoom(int32_t room)
{
    g_NewRoomCode = -1;
    g_CurrentRoomIndex = room;
}

void Run_EndGame() { DeleteLiveRoom(); }

void Run_FreeInstanceTable() {}
void Room_FreeResources() { DeleteLiveRoom(); }
void DrawRoom() {}
void Room_ScrollBackgrounds(CRoom* /*room*/) {}
void CameraManager_RegisterBuiltins() {}
