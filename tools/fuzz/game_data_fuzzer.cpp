// Feeds arbitrary bytes to the runner as its game data and runs them as the
// program runs a game: both load passes, the window and the graphics layer
// on the null device, the first room's start and one frame, then the
// shut-down (tools/fuzz/runner_cycle.h). A run must end in a game that ran
// or a reported failure: never a crash, a hang or a bad access, and nothing
// a run made may outlive it. A small compiled-code record is linked, as the
// game links its own, so that the code indexes of the file are checked and
// the seeds' events run.
#include <cstddef>
#include <cstdint>

#include "runner/script/link_record.h"
#include "tools/fuzz/runner_cycle.h"

namespace {

// The rows give the code indexes 0 to 2 a meaning, a script and two events,
// as the seeds' code entries name them.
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
    if (size > 1u << 24) return 0;
    // The runner copies the linked image into a block of its own, one byte
    // longer (a zero), as it reads a file.
    fuzz_support::RunCycle({bytes, static_cast<uint32_t>(size), LinkFuzzGame}, 1);
    return 0;
}
