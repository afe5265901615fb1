// The bytecode machine's loop: a 10-million-iteration arithmetic loop run as
// one unit (bench/compare_bytecode.sh runs the same loop in Lua 5.4 beside it).
//
//     i = 10000000; while (i > 0) i = i * 3 / 3 - 1;
//
// The loop keeps its counter on the stack, which needs `dup`; until the
// machine's stack handlers exist the bench puts a minimal one of its own in
// that slot (a copy of the top double).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "runner/bytecode/vm_exec.h"
#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/script/code.h"
#include "runner/shell/shell_reset.h"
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

VM_HANDLER(DupDouble)
{
    (void)word;
    (void)operand;
    (void)context;
    return VM_PushItem(sp, VM_Peek<double>(sp));
}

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
    const VMHandler saved = g_VMHandlers[VM_SLOT_DUP];
    g_VMHandlers[VM_SLOT_DUP] = DupDouble;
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
    g_VMHandlers[VM_SLOT_DUP] = saved;
}
BENCHMARK(BytecodeLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
