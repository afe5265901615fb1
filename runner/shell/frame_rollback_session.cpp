// The frame of a running rollback session: poll, submit the local input,
// simulate through the back end, draw. The simulation and everything outside
// it draw from two separate random streams; only the simulation's is saved
// with the state, so drawing cannot change what the simulation does.
#include <cstdint>

#include "runner/core/console.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/random.h"
#include "runner/core/run_flags.h"
#include "runner/core/timing.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/multiplayer/rollback_game_state.h"
#include "runner/multiplayer/rollback_listener_runner.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_session.h"
#include "runner/rollback/rollback_state.h"
#include "runner/shell/frame.h"
#include "runner/shell/frame_rollback_session.h"
#include "runner/shell/room_switch.h"

namespace {

// Hands the game's start event a new struct describing the session. firstStart is true only for
// the call from Rollback_Frame; the call after a synchronized room change passes false.
void RunStartEvent(bool firstStart, bool lateJoin)
{
    const RollbackGameState& game = g_RollbackGame;
    OVObjectBase* param = Rollback_NewStruct();
    OVObjectBase_SetMemberReal(param, "num_players", game.playerCount, 0);
    OVObjectBase_SetMemberReal(param, "player_id", game.localPlayer, 0);
    OVObjectBase_SetMemberBool(param, "first_start", firstStart, 0);
    OVObjectBase_SetMemberBool(param, "late_join", lateJoin, 0);
    Rollback_RunEvent(ROLLBACK_START_EVENT, 0, param);
}

// Runs the work with the simulation's random stream and the seed locked, then
// keeps the stream and puts the outside one back.
template <typename Work>
void Simulating(RandomSnapshot* outside, Work&& work)
{
    // Overwrites the caller's snapshot with the outside stream as it stands now, so numbers drawn
    // since that snapshot was taken are not replayed.
    Random_GetState(outside);
    Random_SetState(&g_RollbackGame.simulationRandom);
    g_RandomSeedLocked = true;
    work();
    g_RandomSeedLocked = false;
    Random_GetState(&g_RollbackGame.simulationRandom);
    Random_SetState(outside);
}

// The managed-object lock for a phase, released however the phase ends.
class ManagedLock {
public:
    explicit ManagedLock(const char* reason)
    {
        // A count rather than a flag, so locks can nest; the text is that of the latest lock
        // taken.
        ++g_ManagedGuardCount;
        g_ManagedGuardText = reason;
    }
    ~ManagedLock() { --g_ManagedGuardCount; }
    ManagedLock(const ManagedLock&) = delete;
    ManagedLock& operator=(const ManagedLock&) = delete;
};

// Runs at the top of a frame, not where the reset is requested, so the session is not torn down
// under a simulation still using it. With the override gone, the next Run_Frame takes the ordinary
// path.
void ResetGame()
{
    g_DebugConsole->Output("Resetting the game state\n");
    RollbackGame_ResetSession();
    Run_SetFrameOverride(nullptr);
    Run_SetRollbackActive(false);
    RollbackInput_Reset();
}

void SwitchRoomForLoad(int32_t room) { Run_SwitchRoom(room); }

// A false argument leaves the active flag as it is; ResetGame is what clears it.
void TakeFrames(bool rollbackActive)
{
    Run_SetFrameOverride(Rollback_Frame);
    if (rollbackActive) Run_SetRollbackActive(true);
}

}  // namespace

bool Rollback_SimulateFrame()
{
    RollbackGameState& game = g_RollbackGame;
    // Room for the inputs of all players in one frame: an input size of 4 with 2 players gives 8.
    // The local submission passes the size of a single input.
    const int32_t size = RollbackInput_GetSize() * RollbackInput_PlayerCount();
    int32_t disconnected = 0;
    if (RollbackSession_GetFrameInputs(game.session, RollbackInput_FrameInputs(), size, &disconnected) != 0)
        return false;
    RollbackInput_NextFrame();
    Run_Update();
    if (game.resetRequested) return false;
    if (g_NewRoomCode != -1) {
        // The session must accept this frame as a sync point before the room may change. If it
        // refuses, the room code is dropped and the return comes before the frame counter and the
        // session advance.
        if (RollbackSession_MarkSyncFrame(game.session, 1) != 0) {
            g_DebugConsole->Output("Failed sync_on_frame: %ld, skip changing rooms to %d and rerun the frame.\n",
                                   static_cast<long>(game.currentFrame), g_NewRoomCode);
            g_NewRoomCode = -1;
            return false;
        }
        g_DebugConsole->Output("Success sync_on_frame: %ld, change room to %d.\n", static_cast<long>(game.currentFrame),
                               g_NewRoomCode);
    }
    // Counted before the room switch, so the start event of the new room already sees the new
    // frame number.
    ++game.currentFrame;
    Run_SetCurrentFrame(game.currentFrame);
    Run_SetConfirmedFrame(RollbackSession_GetConfirmedFrame(game.session));
    if (g_NewRoomCode != -1) {
        if (Run_CheckNewRoom()) return false;
        Rollback_CheckPersistentReferences();
        Rollback_CreatePlayerObjects();
        RunStartEvent(false, false);
    }
    RollbackSession_AdvanceFrame(game.session);
    return true;
}

void Rollback_Frame(uint8_t*)
{
    RollbackGameState& game = g_RollbackGame;
    if (game.resetRequested) {
        ResetGame();
        return;
    }
    if (game.session == nullptr) return;
    RandomSnapshot outside;
    // From here until restoreOutside runs, the simulation's stream is the current one. The swap
    // comes before the poll, so whatever the back end simulates from inside it draws from that
    // stream too.
    Random_GetState(&outside);
    Random_SetState(&game.simulationRandom);
    g_RandomSeedLocked = true;
    Run_FrameStartStates();
    RollbackSession_Poll(game.session);
    // Each exit after the swap has to call this. It saves the simulation's stream before putting
    // the outside one back; in the other order the simulation's progress would be lost.
    const auto restoreOutside = [&] {
        g_RandomSeedLocked = false;
        Random_GetState(&game.simulationRandom);
        Random_SetState(&outside);
    };
    // Zero means no wait. Until the time in microseconds is reached, the session is still polled
    // and the collector runs, but there is no input, update or drawing.
    if (game.waitUntil != 0) {
        if (Timing_GetTimeUS() < game.waitUntil) {
            Run_FrameCollect();
            restoreOutside();
            return;
        }
        game.waitUntil = 0;
    }
    Run_FrameInput();
    if (game.running) {
        bool sentNow = false;
        bool roomPending = false;
        if (!game.firstStartSent) {
            game.firstStartSent = true;
            sentNow = true;
            RunStartEvent(true, game.lateJoin);
            roomPending = g_NewRoomCode != -1;
        }
        // If the start event sent in this frame asked for a room, nothing is simulated now; on
        // later frames sentNow is false and simulation goes ahead. The session is tested again
        // because event code may have run since the test at the top.
        if (!(sentNow && roomPending) && game.session != nullptr) {
            if (game.playersPending) {
                game.playersPending = false;
                Rollback_CheckPersistentReferences();
                if (!game.lateJoin) Rollback_CreatePlayerObjects();
            }
            int32_t submitted = 0;
            // Without a local player nothing is submitted and the result stays 0, so the frame is
            // still simulated. A submission that fails skips the simulation, but not the drawing.
            if (game.localPlayer >= 0) {
                const uint8_t* local = RollbackInput_SampleLocal();
                submitted = RollbackSession_SubmitLocalInput(game.session, game.localPlayer, local,
                                                             RollbackInput_GetSize());
            }
            if (submitted == 0) Rollback_SimulateFrame();
        }
    } else {
        // Before the session runs, the game updates without session inputs and without advancing
        // the frame counter.
        const ManagedLock lock("Managed object can't be changed before the game has started");
        Run_Update();
    }
    restoreOutside();
    {
        const ManagedLock lock("Managed object can't be changed during the draw event");
        Run_FrameDrawAndScroll();
    }
    // The collector uses the simulation's stream, as it does on the waiting path above.
    Simulating(&outside, [] { Run_FrameCollect(); });
}

void RollbackFrame_InstallHooks()
{
    g_RollbackSimulateFrame = Rollback_SimulateFrame;
    g_RollbackSwitchRoom = SwitchRoomForLoad;
    g_RollbackTakeFrames = TakeFrames;
}
