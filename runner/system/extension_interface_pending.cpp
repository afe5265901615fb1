// Replaced slot by slot as the HTTP requests, the sprite loads from an address,
// indexed value access and the game header's flag reach the extension table.
#include "runner/system/extension_interface_pending.h"

#include <cstdint>
#include <utility>

#include "runner/core/console.h"

namespace extension_interface_pending {

template <int N>
int64_t NotBuilt()
{
    g_DebugConsole->Output("Extension interface slot %d is not built yet\n", N);
    return 0;
}

template <int... N>
void* Pick(int slot, std::integer_sequence<int, N...>)
{
    void* found = nullptr;
    ((slot == N ? (found = reinterpret_cast<void*>(&NotBuilt<N>)) : nullptr), ...);
    return found;
}

}  // namespace extension_interface_pending

void* ExtInterface_PendingSlot(int slot)
{
    return extension_interface_pending::Pick(slot, std::make_integer_sequence<int, 100>{});
}
