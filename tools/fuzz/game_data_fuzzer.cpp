// Feeds arbitrary bytes to both passes of the game-data reader. A run must end
// in success or a reported failure: never a crash, a hang or a bad access.
//
// Each input runs as one cycle of the runner's restart loop does, without a
// window or a device: the once-per-cycle start-up, the two passes, then the
// same shut-down and release of the run's state. Everything a load made is
// freed again, so the leak check that ends a fuzzing session reports only
// what a real run would leak. A small compiled-code record is linked, as the
// game links its own, so that the code indexes of the file are checked.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/script/link_record.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "runner/shell/shutdown.h"
#include "runner/shell/startup.h"

namespace {

struct FatalExit {};

[[noreturn]] void ThrowInsteadOfExit(int) { throw FatalExit{}; }

DummyConsole s_quiet;

// Nothing runs while loading: the rows only give the code indexes 0 to 2 a
// meaning, a script and two events, as the seeds' code entries name them.
RValue* qwl_Script_seed(CInstance*, CInstance*, RValue* result, int32_t, RValue**) { return result; }
void qwl_Object_thing_Create_0(CInstance*, CInstance*) {}
OVCVarRow s_seedId{"qwl_Script_seed", 0};
OVCScriptRow s_scripts[] = {
    {"qwl_Script_seed", reinterpret_cast<void*>(qwl_Script_seed), &s_seedId},
    {"qwl_Object_thing_Create_0", reinterpret_cast<void*>(qwl_Object_thing_Create_0), nullptr},
    {"qwl_Object_thing_Step_0", reinterpret_cast<void*>(qwl_Object_thing_Create_0), nullptr},
};
OVCVarRow* s_noRows[] = {nullptr};

void LinkFuzzGame(OVCLinkRecord* record)
{
    record->scriptCount = 3;
    record->varNames = s_noRows;
    record->builtinRefs = s_noRows;
    record->scripts = s_scripts;
}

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

    Runner_InitOnce();
    GameLink_Bind(LinkFuzzGame);
    auto* data = static_cast<uint8_t*>(MM_Alloc(size + 1));
    if (size != 0) std::memcpy(data, bytes, size);
    try {
        Game_LoadBlock(data, static_cast<uint32_t>(size));
    } catch (const FatalExit&) {
    }
    // The data block is the game data's whatever the passes made of it.
    g_GameData.data = data;
    Runner_Shutdown();
    Runner_FreeRunState();
    return 0;
}
