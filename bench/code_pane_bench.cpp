// The code pane's Draw GUI event on Corvellan's own room: CPU time of one
// run of the event and the primitives it asks the drawing routines for
// ("draws", one a shape, line, text or sprite), at the default layout
// (27 cells, an empty memory, nothing shown over the grid) and at the worst
// case: the grid width that shows the most cells (90, 10 columns of 225),
// every cell holding a block, "Show [reg]" and "Show jmps" on with the
// registers on shown cells, the information box and an inspection open, a
// block carried, and the palette's cards as many as its fade shows. The
// game runs in this process (offscreen video driver unless another is set)
// with its event timed inside its frames.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "game/editor/editor_support.h"
#include "game/names/game_assets.h"
#include "game/link/script_table.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "game/names/script_rows.h"
#include "platform/window/game_window.h"
#include "runner/core/command_line.h"
#include "runner/gfx/gr_present.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/script/builtin_table.h"
#include "runner/shell/runner_main.h"
#include "runner/shell/startup.h"
#include "runner/shell/tick.h"

namespace {

using qwl::Value;

int64_t s_time = 0;
int64_t FixedNow() { return s_time; }
void FixedWait(int64_t microseconds) { s_time += microseconds > 0 ? microseconds : 0; }

// The effect panels are not all built yet, and no sound is wanted.
RValue* NoEffect(CInstance*, CInstance*, RValue* result, int32_t, RValue**)
{
    RValue_InitUndefined(result);
    return result;
}
void Silent(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, -1); }

Value Pane() { return game::editor::CodePane(); }


Value Palette(double index)
{
    Value list = qwl::Get(Pane(), game::row_blocks), position(index), entry;
    qwl::CallBuiltin(nullptr, nullptr, entry.get(), game::ref_ds_list_find_value, list, position);
    return entry;
}

void Place(double palette, double address)
{
    Value args[] = {Palette(palette), Value(address)};
    game::editor::CallRow(nullptr, nullptr, game::SCRIPT_PLACE_BLOCK, args, 2);
}

void DefaultLayout()
{
    Value pane = Pane();
    for (int32_t a = 0; a < game::editor::kMemoryCells; ++a) {
        Value args[] = {Value(static_cast<double>(a)), Value(true)};
        game::editor::CallRow(nullptr, nullptr, game::SCRIPT_DESTROY_BLOCK, args, 2);
    }
    qwl::Set(pane, game::row_frame_x, Value(2910.0));
    qwl::Set(pane, game::row_delimiter_position, Value(0.65));
    for (const OVCVarRow* row : {&game::row_show_pointers, &game::row_show_jumps, &game::row_info_box_on})
        qwl::Set(pane, *row, Value(false));
    qwl::Set(pane, game::row_inspected_address, Value(-1.0));
    qwl::Set(pane, game::row_block_held, Value(-4.0));
}

void WorstLayout()
{
    DefaultLayout();
    Value pane = Pane();
    // A grid 2500 wide: 10 columns of 225, 9 rows.
    qwl::Set(pane, game::row_frame_x, Value(1024.0));
    qwl::Set(pane, game::row_delimiter_position, Value(1 - 2500.0 / 4440));
    // Jumps with their offsets, MOVs with their immediates, over the first 90 cells.
    for (double a = 0; a < 90; a += 7) {
        Place(27, a);  // JMP Relative
        Place(0, a + 1);
        Place(5, a + 2);  // MOV to EAX
        Place(2, a + 3);
    }
    const Value con = game::editor::Controller();
    const OVCVarRow* registers[] = {&game::row_eax, &game::row_ecx, &game::row_edx, &game::row_ebx,
                                    &game::row_esi, &game::row_edi, &game::row_eip};
    double address = 11;
    for (const OVCVarRow* row : registers) {
        qwl::Set(qwl::Get(con, *row), game::row_value, Value(address));
        address += 11;
    }
    qwl::Set(qwl::Get(con, game::row_esp), game::row_value, Value(11.0));
    for (const OVCVarRow* row : {&game::row_show_pointers, &game::row_show_jumps, &game::row_info_box_on})
        qwl::Set(pane, *row, Value(true));
    qwl::Set(pane, game::row_info_box_block, Palette(5));
    qwl::Set(pane, game::row_inspected_address, Value(3.0));
    qwl::Set(pane, game::row_block_held, Palette(5));
}

// The event as the room runs it, timed in the thread's CPU time: the first
// frames settle, then each layout gets its frames; one frame of each is
// recorded to count its draws.
constexpr int32_t kSettle = 3;
constexpr int32_t kFrames = 100;

struct Layout {
    const char* name;
    void (*set)();
    std::vector<double> ms;
    size_t draws = 0;
    double cells = 0;
};
Layout s_layouts[] = {{"default", DefaultLayout, {}, 0, 0}, {"worst", WorstLayout, {}, 0, 0}};
int32_t s_frame = 0;

double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void TimedDraw(CInstance* self, CInstance* other)
{
    const int32_t n = s_frame++ - kSettle;
    if (n == -kSettle) Builtin_Replace("audio_play_sound", Silent);
    if (n < 0) {
        game::qwl_Object_blocks_frame_Draw_64(self, other);
        return;
    }
    Layout& layout = s_layouts[(n / kFrames) % 2];
    if (n % kFrames == 0) {
        layout.set();
        game::qwl_Object_blocks_frame_Draw_64(self, other);
        layout.cells = RValue_AsReal(qwl::Get(Pane(), game::row_cellcount).get());
        return;
    }
    const bool record = n % kFrames == 1;
    if (record) DrawRecord_Start();
    const double start = ThreadMs();
    game::qwl_Object_blocks_frame_Draw_64(self, other);
    layout.ms.push_back(ThreadMs() - start);
    if (record) {
        DrawRecord_Stop();
        layout.draws = DrawRecord_List().size();
    }
}

void Report()
{
    std::printf("%-8s %6s %7s %10s %10s %8s\n", "layout", "cells", "draws", "median ms", "mean ms", "frames");
    for (Layout& layout : s_layouts) {
        std::vector<double> sorted = layout.ms;
        std::sort(sorted.begin(), sorted.end());
        double sum = 0;
        for (const double ms : sorted) sum += ms;
        const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        const double mean = sorted.empty() ? 0 : sum / static_cast<double>(sorted.size());
        std::printf("%-8s %6.0f %7zu %10.3f %10.3f %8zu\n", layout.name, layout.cells, layout.draws, median, mean,
                    sorted.size());
    }
}

}  // namespace

int main()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    static const TickClock clock{FixedNow, FixedWait};
    Tick_SetClock(&clock);
    GR_SetTimingMethod(TIMING_SLEEP);
    Desktop_SetOffscreenDisplaySize(1920, 1080);
    g_RunnerDrive.frameLimit = kSettle + 2 * kFrames;
    g_RunnerDrive.afterMainLoop = Report;
    for (const char* name : {"qwl_Script_highlight_component", "qwl_Script_pulse_from_to"}) {
        const int32_t row = game::LinkRecord_FindScript(name);
        if (row < 0) return 2;
        game::LinkRecord_Scripts()[row].routine = reinterpret_cast<void*>(NoEffect);
    }
    const int32_t row = game::LinkRecord_FindScript("qwl_Object_blocks_frame_Draw_64");
    if (row < 0) return 2;
    game::LinkRecord_Scripts()[row].routine = reinterpret_cast<void*>(TimedDraw);
    Runner_SetCommandLine("corvellan -game \"" CORVELLAN_GAME_DATA "\"");
    Runner_SetGameLink(game::OVC_LinkGameCode);
    return RunnerMain();
}
