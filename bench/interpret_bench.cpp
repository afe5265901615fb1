// Processor steps per second, headless, on Corvellan's data file: the
// machine built in the process (tests/game/cpu/machine_build.h) runs a jump
// to itself ("EB FF") and a counted loop ("49 75 FE" on a large ECX) at
// heatlevel 4, where highlights, wire pulses and the step sound are all
// throttled away, and at heatlevel 0, where each step asks for them: the
// highlight and pulse scripts are counted there, not run, since they make
// their effects from the game's panel instances, which this machine has not
// (the desk bench, build/bench/desk_bench, runs them in the whole game).
// Target: at least 100,000 steps a second at heatlevel 4.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "game/link/script_table.h"
#include "game/names/routines.h"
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

// The effect scripts run as they stand while the heat level throttles them
// away (2 and up); below that each call is counted instead.
using Script = RValue* (*)(CInstance*, CInstance*, RValue*, int32_t, RValue**);
Script s_highlight = nullptr;
Script s_pulse = nullptr;
int64_t s_highlights = 0;
int64_t s_pulses = 0;
bool Throttled() { return RValue_AsReal(qwl::Global(game::row_heatlevel).get()) >= 2; }
RValue* CountHighlight(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    if (Throttled()) return s_highlight(self, other, result, argc, args);
    ++s_highlights;
    RValue_InitReal(result, 0);
    return result;
}
RValue* CountPulse(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    if (Throttled()) return s_pulse(self, other, result, argc, args);
    ++s_pulses;
    RValue_InitUndefined(result);
    return result;
}

void CountEffects()
{
    const std::pair<const char*, std::pair<Script*, Script>> rows[] = {
        {"qwl_Script_highlight_component", {&s_highlight, CountHighlight}},
        {"qwl_Script_pulse_from_to", {&s_pulse, CountPulse}}};
    for (const auto& [name, swap] : rows) {
        const int32_t row = game::LinkRecord_FindScript(name);
        if (row < 0) std::abort();
        *swap.first = reinterpret_cast<Script>(game::LinkRecord_Scripts()[row].routine);
        game::LinkRecord_Scripts()[row].routine = reinterpret_cast<void*>(swap.second);
    }
}

struct Bench {
    std::unique_ptr<CRoom> room;
    cpu_machine::Parts parts;
};

Bench& Machine()
{
    static Bench bench = [] {
        ErrorSettings_SetHeadless(true);
        CountEffects();
        GameLink_Bind(game::OVC_LinkGameCode);
        if (!Game_Load(CORVELLAN_GAME_DATA)) std::abort();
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
        made.parts.Block(22, "FE", 0);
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
    s_highlights = s_pulses = 0;
    for (auto _ : state) {
        Value ignored;
        game::qwl_Script_interpret(con, con, ignored.get(), 0, nullptr);
    }
    if (!RValue_ToBool(qwl::Member(con, game::row_running))) state.SkipWithError("the program stopped");
    state.SetItemsProcessed(state.iterations());
    const double steps = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["highlights_per_step"] = static_cast<double>(s_highlights) / steps;
    state.counters["pulses_per_step"] = static_cast<double>(s_pulses) / steps;
}

void JumpLoopHeat4(benchmark::State& state) { Steps(state, 10, 4); }
void CountedLoopHeat4(benchmark::State& state) { Steps(state, 20, 4); }
void JumpLoopHeat0(benchmark::State& state) { Steps(state, 10, 0); }

BENCHMARK(JumpLoopHeat4);
BENCHMARK(CountedLoopHeat4);
BENCHMARK(JumpLoopHeat0);

}  // namespace

BENCHMARK_MAIN();
