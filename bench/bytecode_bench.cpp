// The bytecode machine's loop: a 10-million-iteration arithmetic loop run as
// one unit, and a call- and string-heavy workload (bench/compare_bytecode.sh
// runs the same two in Lua 5.4 beside them).
//
//     i = 10000000; while (i > 0) i = i * 3 / 3 - 1;
//
//     step(p) { p.count = p.count + 1; return p.name + p.tag; }
//     p = {name: "box", tag: "-7", count: 0};
//     i = 1000000; while (i > 0) { step(p); i = i - 1; }
//
// Both keep their counter on the stack, copied by the machine's own `dup`.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/bytecode/vm_buffer.h"
#include "runner/bytecode/vm_code_units.h"
#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_format.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/value.h"
#include "runner/room/variables/global_variables.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/code.h"
#include "runner/script/script.h"
#include "runner/shell/bytecode_hooks.h"
#include "runner/shell/game_data_load.h"
#include "runner/shell/shell_reset.h"
#include "tools/gamedata/game_description.h"
#include "tools/vmasm/vm_assembler.h"

namespace {

constexpr const char* kLoop = R"(push.d 10000000
dup.d
push.d 0
set.d.d mode=6
bf 0x58
push.d 3
mul.d.d
push.d 3
div.d.d
push.d 1
sub.d.d
b 0x0c
conv.d.v
ret.v
)";

void BytecodeLoop(benchmark::State& state)
{
    static const bool ready = [] {
        // The runner as a fresh process has it, as the tests start it.
        MemoryManager::Init();
        Runner_ResetForTests();
        return true;
    }();
    (void)ready;
    AssembledUnit unit;
    std::string error;
    if (!VM_Assemble(kLoop, &unit, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    VMBuffer buffer(reinterpret_cast<uint8_t*>(unit.words.data()), static_cast<int32_t>(unit.words.size() * 4));
    CCode code(0);
    code.m_pName = "bench_loop";
    code.m_pBytecode = &buffer;
    for (auto _ : state) {
        RValue result;
        RValue_InitUndefined(&result);
        VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
        // The check below reads the result, so the run cannot be dropped; no
        // DoNotOptimize on it: with GCC 12 the read-write form of that barrier
        // on a double stored an unset stack slot over the value the run gave.
        if (RValue_Kind(&result) != VALUE_REAL || result.real != 0.0) {
            static char why[96];
            std::snprintf(why, sizeof why, "the loop ended with kind %u value %g", RValue_Kind(&result), result.real);
            state.SkipWithError(why);
        }
    }
}
BENCHMARK(BytecodeLoop)->Unit(benchmark::kMillisecond);

// The calls workload's names: the game's variables take ids from 100000 in
// order, its first script is called as 100000.
constexpr int32_t kNameId = 100000;
constexpr int32_t kTagId = 100001;
constexpr int32_t kCountId = 100002;

// A variable reference word: no index, the instance code in the immediate.
std::string Ref(int32_t id) { return std::to_string(0xA0000000u | static_cast<uint32_t>(id)); }

std::vector<std::string>* s_strings = nullptr;
bool StringAt(uint32_t index, const char** text)
{
    if (s_strings == nullptr || index >= s_strings->size()) return false;
    *text = (*s_strings)[index].c_str();
    return true;
}

// Loads a written game whose one script is step(p); false with the reason.
bool LoadStepGame(std::string* error)
{
    Runner_InstallBytecodeHooks();
    if (BuiltinVar_Find("argument_relative") < 0) {
        BuiltinVar_RegisterInstanceVariables();
        BuiltinVar_RegisterGlobalVariables();
    }
    const std::string p = "push.v " + Ref(BuiltinVar_Find("argument_relative") + 2) + " imm=-15\n";
    const std::string step = p + "push.v " + Ref(kCountId) + " imm=-9\npush.d 1\nadd.d.v\n" + p + "pop.v.v " +
                             Ref(kCountId) + " imm=-9\n" + p + "push.v " + Ref(kNameId) + " imm=-9\n" + p +
                             "push.v " + Ref(kTagId) + " imm=-9\nadd.v.v\nret.v\n";
    AssembledUnit unit;
    if (!VM_Assemble(step, &unit, error)) return false;
    gamedata::GameDescription game;
    game.variables = {"name", "tag", "count"};
    game.scripts = {gamedata::ScriptDescription{"step", 0}};
    game.bytecode = {{"gml_Script_step", unit.words, 0, 1, {}}};
    const std::vector<uint8_t> bytes = gamedata::WriteGameData(game);
    // The runner owns the loaded block from here on.
    auto* data = static_cast<uint8_t*>(MM_Alloc(bytes.size()));
    std::memcpy(data, bytes.data(), bytes.size());
    if (!Game_LoadBlock(data, static_cast<uint32_t>(bytes.size())) || !Script_Prepare()) {
        *error = "the step game did not load";
        return false;
    }
    return true;
}

void BytecodeCalls(benchmark::State& state)
{
    static std::string error;
    static const bool ready = [] {
        MemoryManager::Init();
        Runner_ResetForTests();
        return LoadStepGame(&error);
    }();
    if (!ready) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The struct p is the unit's argument 0; the counter stays on the stack.
    const std::string p = "push.v " + Ref(BuiltinVar_Find("argument_relative") + 2) + " imm=-15\n";
    const std::string text = "push.s \"box\"\nconv.s.v\n" + p + "pop.v.v " + Ref(kNameId) +
                             " imm=-9\npush.s \"-7\"\nconv.s.v\n" + p + "pop.v.v " + Ref(kTagId) +
                             " imm=-9\npush.d 0\nconv.d.v\n" + p + "pop.v.v " + Ref(kCountId) +
                             " imm=-9\n"
                             "push.d 1000000\n"
                             "dup.d\n"  // 0x64
                             "push.d 0\n"
                             "set.d.d mode=6\n"
                             "bf 0xa4\n" +
                             p + "call.i 100000 imm=1\npopz.v\npush.d 1\nsub.d.d\nb 0x64\n" +
                             "conv.d.v\nret.v\n";  // 0xa4
    AssembledUnit unit;
    std::string why;
    if (!VM_Assemble(text, &unit, &why)) {
        state.SkipWithError(why.c_str());
        return;
    }
    s_strings = &unit.strings;
    g_VM.stringAt = StringAt;
    VMBuffer buffer(reinterpret_cast<uint8_t*>(unit.words.data()), static_cast<int32_t>(unit.words.size() * 4), 0, 1);
    CCode code(0);
    // A loaded bytecode game gives every new unit its entry's buffer: the bench's own replaces it.
    if (code.m_ownsBytecode) VM_FreeBytecode(&code);
    code.m_pName = "bench_calls";
    code.m_pBytecode = &buffer;
    for (auto _ : state) {
        RValue holder;
        RValue_SetNewStruct(&holder);
        RValue result;
        RValue_InitUndefined(&result);
        VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 1, &holder);
        if (RValue_Kind(&result) != VALUE_REAL || result.real != 0.0) state.SkipWithError("the calls ended wrong");
        RValue_Release(&holder);
    }
    g_VM.stringAt = nullptr;
    s_strings = nullptr;
}
BENCHMARK(BytecodeCalls)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
