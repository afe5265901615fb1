/*
 * Packs the running game into one run of bytes, puts such bytes back into the game, and prints
 * them in readable form. Saving, loading and printing walk the same fields in the same order with
 * no tags between them, so a change to one must be made in all three. Loading writes straight into
 * the live game, while printing reads the instances into detached copies that it frees itself.
 */
#include "runner/multiplayer/rollback_game_state.h"

#include <utility>

#include "runner/core/console.h"
#include "runner/core/random.h"
#include "runner/input/rollback_input/rollback_input.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/multiplayer/rollback_bytes.h"
#include "runner/multiplayer/rollback_deserialise.h"
#include "runner/multiplayer/rollback_serialise.h"
#include "runner/rollback/rollback_game.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/room.h"
#include "runner/room/room_table.h"

void (*g_RollbackSwitchRoom)(int32_t room) = nullptr;

namespace {

// Bytes per player times players: 8 bytes for 4 players make 32. The length is not stored in the
// state, so a state must be read with the same input size and player count it was written with.
size_t InputBytes() { return static_cast<size_t>(RollbackInput_GetSize()) * RollbackInput_PlayerCount(); }

}  // namespace

bool RollbackGame_SaveState(std::vector<uint8_t>* state, std::vector<uint32_t>* ids, int32_t* instanceBytes,
                            int32_t* instanceCount)
{
    // The bytes gather in a local buffer and reach the caller only at the end, so a failed save
    // leaves *state as it was.
    RollbackBytes out;
    out.U64(static_cast<uint64_t>(g_RollbackGame.currentFrame));
    out.S32(g_CurrentRoomIndex);
    // The instance section starts after the 8 bytes of the frame and 4 of the room. If it ends at
    // byte 512, instanceBytes is 500.
    const size_t start = out.Size();
    if (!RollbackState_WriteInstances(&out, ids, instanceCount)) return false;
    *instanceBytes = static_cast<int32_t>(out.Size() - start);
    const size_t inputs = InputBytes();
    if (inputs > 0) out.Raw(RollbackInput_PreviousFrameInputs(), inputs);
    RandomSnapshot random;
    Random_GetState(&random);
    // The snapshot is written as it lies in memory, so changing RandomSnapshot changes the state
    // format.
    out.Raw(&random, sizeof random);
    *state = std::move(out.Bytes());
    return true;
}

bool RollbackGame_LoadState(const uint8_t* state, size_t length, const uint32_t* ids, int32_t idCount)
{
    RollbackReader in(state, length);
    g_RollbackGame.currentFrame = static_cast<int64_t>(in.U64());
    Run_SetCurrentFrame(g_RollbackGame.currentFrame);
    const int32_t room = in.S32();
    if (in.Failed()) return false;
    // Without an id list the state replaces the managed instances outright. With one, the room is
    // neither compared nor switched and nothing is removed here; RollbackState_LoadInstances gets
    // the list.
    if (ids == nullptr) {
        // A state can only switch to a room the game has: one naming any
        // other is refused before the room or its instances change.
        if (room != g_CurrentRoomIndex && !Room_Exists(room)) return false;
        if (room != g_CurrentRoomIndex && g_RollbackSwitchRoom != nullptr) g_RollbackSwitchRoom(room);
        // Removal follows the switch so that it clears the room that is now running, before the
        // state's own instances are loaded into it.
        if (g_RunRoom != nullptr) g_RunRoom->RemoveManagedInstances();
    }
    if (!RollbackState_LoadInstances(&in, ids, idCount)) return false;
    const size_t inputs = InputBytes();
    if (inputs > 0 && !in.Raw(RollbackInput_PreviousFrameInputs(), inputs)) return false;
    RandomSnapshot random;
    if (!in.Raw(&random, sizeof random)) return false;
    Random_SetState(&random);
    return true;
}

void Rollback_PrintStateSummary(const uint8_t* state, size_t length)
{
    RollbackReader in(state, length);
    const auto frame = static_cast<int64_t>(in.U64());
    const int32_t room = in.S32();
    g_DebugConsole->Output("** state summary **\n");
    g_DebugConsole->Output("current frame: %d, current room: %d\n", static_cast<int32_t>(frame), room);
    g_DebugConsole->Output("size: %d bytes\n\n", static_cast<int32_t>(length));
    std::vector<CInstance*> instances;
    if (!RollbackState_ReadInstanceList(&in, &instances)) {
        // A list that fails partway may already hold instances, so they are freed here too. The
        // inputs cannot be located after such a failure, and the summary ends.
        RollbackState_FreeDetached(&instances);
        return;
    }
    g_DebugConsole->Output("number of instances: %d\n", static_cast<int32_t>(instances.size()));
    for (const CInstance* instance : instances) {
        const char* name = Object_GetName(instance->i_objectindex);
        g_DebugConsole->Output("- %s, x: %4f, y: %4f\n", name != nullptr ? name : "<undefined>",
                               static_cast<double>(instance->i_x), static_cast<double>(instance->i_y));
    }
    RollbackState_FreeDetached(&instances);
    g_DebugConsole->Output("\n");
    g_DebugConsole->Output("\ninput data:\n");
    const size_t inputs = InputBytes();
    for (size_t i = 0; i < inputs; ++i) g_DebugConsole->Output("%02x ", in.U8());
    g_DebugConsole->Output("\n");
    // Starting from zeros gives the lines below defined values to print if the state ends early.
    RandomSnapshot random{};
    in.Raw(&random, sizeof random);
    g_DebugConsole->Output("random state:\n");
    g_DebugConsole->Output("seed: %d\n", static_cast<int32_t>(random.seed));
    g_DebugConsole->Output("index: %d\n", static_cast<int32_t>(random.index));
    g_DebugConsole->Output("state: ");
    for (const uint32_t word : random.words) g_DebugConsole->Output("%04x ", word);
    g_DebugConsole->Output("\n");
}
