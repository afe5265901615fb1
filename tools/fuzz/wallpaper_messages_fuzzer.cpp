// Feeds arbitrary text to the live-wallpaper link as one message from the
// companion: the JSON is parsed and its "type" and "value" handed to the
// configuration and subscription handlers, with no connection to answer on.
// A message that is not JSON, not an object or of an unknown type must be
// passed over: never a crash, a hang or a leak.
//
// Each input runs as one cycle of the restart loop does, as the game-data
// target's, so that the values a message made are freed again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runner/audio/audio.h"
#include "runner/core/command_line.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/variable_names.h"
#include "runner/shell/shutdown.h"
#include "runner/shell/startup.h"
#include "runner/wallpaper/network_manager.h"
#include "runner/wallpaper/wallpaper.h"

namespace {

DummyConsole s_quiet;

uint64_t FixedNow() { return 0; }
int64_t FixedNowNanoseconds() { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static const bool setUp = [] {
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_quiet;
        g_OutputConsole = &s_quiet;
        g_RunnerOptions.wallpaper = true;
        g_VariableNamesFromInstanceTable = true;
        // No mixing thread on the wall clock: its work between two inputs
        // would differ from run to run, and libFuzzer follows it.
        Audio_SetPulledOutput(FixedNowNanoseconds);
        return true;
    }();
    (void)setUp;
    if (size > 1u << 16) return 0;
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    Runner_InitOnce();
    NetworkManager* link = NetworkManager::Create();
    link->now = FixedNow;
    link->HandlePacket(text.c_str());
    Wallpaper_Reset();
    NetworkManager::Release();
    Runner_Shutdown();
    Runner_FreeRunState();
    return 0;
}
