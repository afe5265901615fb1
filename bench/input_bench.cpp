// The frame's input step: the pending set handed over to the current set
// with a few events of a busy frame (a key, a character, a mouse move and a
// click), and an idle frame. The target is a few microseconds a step and no
// allocation.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/window/window.h"

namespace {

void BM_InputStepBusy(benchmark::State& state)
{
    IO_Init();
    int32_t frame = 0;
    for (auto _ : state) {
        const bool down = (frame & 1) == 0;
        if (down) {
            IO_KeyDownEvent('W', 0, false);
            IO_MouseDownEvent(1, frame & 255, 40);
        } else {
            IO_KeyUpEvent('W', 0);
            IO_MouseUpEvent(1, frame & 255, 40);
        }
        IO_CharEvent('w');
        IO_SetMousePosition(frame & 255, 40);
        IO_Update();
        benchmark::DoNotOptimize(IO_KeyPressed('W'));
        ++frame;
    }
    IO_Shutdown();
}
BENCHMARK(BM_InputStepBusy);

void BM_InputStepIdle(benchmark::State& state)
{
    IO_Init();
    for (auto _ : state) {
        IO_Update();
        benchmark::DoNotOptimize(IO_KeyDown('W'));
    }
    IO_Shutdown();
}
BENCHMARK(BM_InputStepIdle);

}  // namespace

BENCHMARK_MAIN();
