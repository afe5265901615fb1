// Feeds arbitrary bytes to both passes of the game-data reader. A run must end
// in success or a reported failure: never a crash, a hang or a bad access.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error_settings.h"
#include "runner/core/memory_manager.h"
#include "runner/shell/game_data.h"

namespace {

struct FatalExit {};

[[noreturn]] void ThrowInsteadOfExit(int) { throw FatalExit{}; }

DummyConsole s_quiet;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool setUp = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        g_GameDataFatalExit = ThrowInsteadOfExit;
        return true;
    }();
    (void)setUp;
    if (size > 1u << 24) return 0;

    auto* data = static_cast<uint8_t*>(MM_Alloc(size + 1));
    if (size != 0) std::memcpy(data, bytes, size);
    try {
        if (Code_Load(data, static_cast<uint32_t>(size))) LoadGameData();
    } catch (const FatalExit&) {
    }
    g_GameData.data = data;
    GameData_Release();
    return 0;
}
