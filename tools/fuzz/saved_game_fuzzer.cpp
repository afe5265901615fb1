// Feeds arbitrary bytes to the saved-game reader as the buffer game_load
// queues: the game of saved_game_fixture.h runs in its second room, the
// bytes are queued as a load and applied as the next frame start applies
// it. A state that does not check out must be refused before the running
// game changes; one that is applied must leave a game that saves again.
// Never a crash, a hang or a leak.
//
// Each input runs the game from its start and frees all of it afterwards,
// so that one input's rooms and instances are not the next one's.
#include <cstddef>
#include <cstdint>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/gamestate/game_state.h"
#include "tools/fuzz/saved_game_fixture.h"

namespace {

DummyConsole s_quiet;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 1u << 20) return 0;
    ErrorSettings_SetHeadless(true);
    g_DebugConsole = &s_quiet;
    g_OutputConsole = &s_quiet;
    if (!saved_game_fixture::StartGame()) __builtin_trap();
    const int32_t index = Buffer_Create(size > 0 ? static_cast<int32_t>(size) : 1, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(index);
    if (size > 0) buffer->WriteArray(BUFFER_U8, bytes, static_cast<int32_t>(size));
    buffer->Seek(0, 0);
    if (GameState_LoadBuffer(index) && GameState_ApplyPendingLoad()) {
        const int32_t again = Buffer_Create(1024, BUFFER_GROW, 1);
        GameState_SaveBuffer(again);
    }
    saved_game_fixture::StopGame();
    return 0;
}
