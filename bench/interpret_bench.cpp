// Processor steps per second, headless, on Corvellan's data file: the
// machine built in the process (tests/game/cpu/machine_build.h) runs a jump
// to itself ("EB FF") and a counted loop ("49 75 FD" on a large ECX) at
// heatlevel 4, where highlights, wire pulses and the step sound are all
// throttled away, and at heatlevel 0 with the effect scripts as they stand.
// Target: at least 100,000 steps a second at heatlevel 4.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "game/isa/link_record.h"
#include "game/isa/routines.h"
#include "runner/core/error/error_settings.h"
#include "runner/core/value/conversions.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/game_link.h"
#include "tests/game/cpu/machine_build.h"

namespace {

using qwl::Value;

// No audio device runs here: the step sound goes nowhere.
void SilentSound(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, -1); }

struct Bench {
    std::unique_ptr<CRoom> room;
    cpu_machine::Parts parts;
};

Bench& Machine()
{
    static Bench bench = [] {
        ErrorSettings_SetHeadless(true);
        GameLink_Bind(game::LinkGameCode);
        if (!GameData_LoadFile(CORVELLAN_GAME_DATA)) std::abort();
        Builtin_Replace("audio_play_sound", SilentSound);
        Bench made;
        made.room = std::make_unique<CRoom>();
        g_RunRoom = made.room.get();
        made.parts = cpu_machine::Build(*made.room);
        // A jump to itself at 10; at 20: ECX := count, then DEC ECX / JNE back.
        made.parts.Block(10, "EB", 2);
        made.parts.Block(11, "FF", 0);
        made.parts.Block(20, "49", 11);
        made.parts.Block(21, "75", 2);
        made.parts.Block(22, "FD", 0);
        made.parts.Block(23, "F4", 4);
        return made;
    }();
    return bench;
}

void Steps(benchmark::State& state, double start, double heat)
{
    Bench& bench = Machine();
    CInstance* con = bench.parts.con;
    qwl::SetGlobal(game::row_heatlevel, Value(heat));
    cpu_machine::SetRegisterValue(bench.parts.reg[cpu_machine::EIP], start);
    cpu_machine::SetRegisterValue(bench.parts.reg[cpu_machine::ECX], 2000000000.0);
    qwl::StoreMember(con, game::row_running, Value(true));
    for (auto _ : state) {
        Value ignored;
        game::qwl_Script_interpret(con, con, ignored.get(), 0, nullptr);
    }
    if (!RValue_ToBool(qwl::Member(con, game::row_running))) state.SkipWithError("the program stopped");
    state.SetItemsProcessed(state.iterations());
}

void JumpLoopHeat4(benchmark::State& state) { Steps(state, 10, 4); }
void CountedLoopHeat4(benchmark::State& state) { Steps(state, 20, 4); }
void JumpLoopHeat0(benchmark::State& state) { Steps(state, 10, 0); }

BENCHMARK(JumpLoopHeat4);
BENCHMARK(CountedLoopHeat4);
BENCHMARK(JumpLoopHeat0);

}  // namespace

BENCHMARK_MAIN();
