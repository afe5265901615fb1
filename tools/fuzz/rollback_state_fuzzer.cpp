// Feeds arbitrary bytes to the rollback state reader as a session hands it
// a saved frame: the game of rollback_state_fixture.h runs as the program
// runs it, the bytes are loaded between its frames (the first byte's low
// bit: with the instance list the game's own save gave, else without one),
// the frames after it run on what was loaded, and the state is saved
// again, printed as the state log prints it and compared with the game's
// own as a desync report compares them. A state that ends early must be
// refused; never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/fuzz/rollback_state_fixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 2 || size > 1u << 20) return 0;
    rollback_state_fixture::Run(std::vector<uint8_t>(bytes + 1, bytes + size), (bytes[0] & 1) != 0);
    return 0;
}
