/*
 * Runs one frame and, apart from it, acts on the pending room code. Run_Frame hands the whole
 * frame to an installed override if there is one; otherwise it goes through timing, a pending
 * load, input, update, drawing and collection. The pieces are separate functions because the
 * rollback frame calls them itself. They share g_NewRoomCode: once the update sets it, drawing and
 * collection are skipped, and the code waits for Run_CheckNewRoom.
 */
#include "runner/shell/frame.h"

#include "runner/core/gc/gc.h"
#include "runner/core/room_codes.h"
#include "runner/core/run_flags.h"
#include "runner/debug/debug_link.h"
#include "runner/debug/debug_overlay.h"
#include "runner/dialog/dialog.h"
#include "runner/draw/room/room_draw_frame.h"
#include "runner/gamestate/game_state.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/texture/texture_load_manager.h"
#include "runner/input/io_state.h"
#include "runner/input/pause_event.h"
#include "runner/instance/instance.h"
#include "runner/instance/step_phases.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"
#include "runner/shell/frame_internal.h"
#include "runner/shell/render_states.h"
#include "runner/shell/room_switch.h"
#include "runner/shell/tick.h"
#include "runner/shell/runner_globals.h"
#include "runner/video/video_player.h"
#include "runner/window/window.h"

bool g_PauseWhenInactive = false;

namespace {

int64_t s_lastFrameStart = 0;

// Any code but -1 counts, so a pending end, restart or load stops drawing just as a room index
// does.
bool RoomChangePending() { return g_NewRoomCode != -1; }

}  // namespace

void Run_ResetFrameDelta(int64_t now)
{
    s_lastFrameStart = now;
    g_FrameDelta = 0;
}

void Run_FrameStartStates()
{
    const int64_t now = Tick_Now();
    // Measured from start to start, so it includes any wait between frames: starts at 1000 and
    // 17000 give 16000.
    g_FrameDelta = now - s_lastFrameStart;
    s_lastFrameStart = now;
    // An empty bar: the collector's step comes at the end of the frame.
    DebugOverlay_BeginTimer(OVERLAY_TIMER_GC, "Garbage Collector");
    DebugOverlay_EndTimer();
    Shell_ApplyAllRenderStates();
}

void Run_FrameInput()
{
    DebugOverlayTimerScope bar(OVERLAY_TIMER_INPUT, "IO&Orva");
    IO_Update();
    PauseEvent_Update();
}

void Run_FrameDrawAndScroll()
{
    if (RoomChangePending()) return;
    {
        DebugOverlayTimerScope bar(OVERLAY_TIMER_DRAW, "Draw");
        CRoom* room = g_RunRoom;
        Shell_TextureLoadStep();
        if (room != nullptr) room->RemoveDeadInstances();
        // draw_enable_drawevent (false): no draw events, and the tick does not present.
        if (g_DrawSwitches.drawEvents) {
            DrawRoom(IO_GetWindowMouseX(), IO_GetWindowMouseY());
            // An asynchronous dialog stays over the game until it is answered.
            Dialog_DrawModeless();
            UpdateActiveLists();
        }
    }
    // The draw bar's block has closed by now, so the two timers do not overlap.
    DebugOverlayTimerScope bar(OVERLAY_TIMER_SCROLL, "Scroll");
    Room_ScrollBackgrounds(g_RunRoom);
    Video_Update();
    UpdateActiveLists();
    // Frames cut short by a pending room change are not counted.
    ++g_FrameCounter;
}

void Run_FrameCollect()
{
    // With automatic collection off (gc_enable, -headless) the step collects
    // only what gc_collect asked for.
    if (RoomChangePending()) return;
    DebugOverlayTimerScope bar(OVERLAY_TIMER_GC, "Garbage Collector");
    GC_FrameStep();
}

void Run_Frame()
{
    if (Frame_RunOverride()) return;
    Run_FrameStartStates();
    GameState_ApplyPendingLoad();
    Run_FrameInput();
    // Timing has already run, so the delta does not jump when the focus comes back.
    if (g_PauseWhenInactive && !Window_HasFocus()) return;
    Run_Update();
    Run_FrameDrawAndScroll();
    Run_FrameCollect();
}

bool Run_CheckNewRoom()
{
    switch (g_NewRoomCode) {
    case ROOM_CODE_NONE: return false;
    case ROOM_CODE_END:
    case ROOM_CODE_STOP: g_GameRunning = false; return true;
    case ROOM_CODE_RESTART:
        Run_EndGame();
        IO_ResetGamepads();
        Debug_ResetCodeBuffers();
        Runner_ResetForRestart();
        Run_StartGame();
        return false;
    case ROOM_CODE_LOAD:
        // Cleared before the load, so a code that the load itself sets is kept for the next check.
        g_NewRoomCode = ROOM_CODE_NONE;
        IO_Clear();
        GameState_LoadPending();
        return false;
    default: Run_SwitchRoom(g_NewRoomCode); return false;
    }
}
