// Feeds arbitrary bytes to the saved-game reader as game code hands them to
// game_load_buffer: the game of saved_game_fixture.h runs as the program
// runs it, its code queues the bytes as a load in the second room, the next
// frame's start applies them and the frames after it run on what was
// applied. A state that does not check out must be refused before the
// running game changes; one that is applied must leave a game that runs on
// and saves again. Never a crash, a hang or a leak: each input runs the game
// from its start to its shut-down.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/fuzz/saved_game_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size > 1u << 20) return 0;
    saved_game_fixture::Run(saved_game_fixture::Plan::Load, std::vector<uint8_t>(bytes, bytes + size));
    return 0;
}
