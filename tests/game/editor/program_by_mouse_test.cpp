// A program built and run with the mouse alone, played through the game's
// input frame by frame: "MOV to EAX" picked from the palette and pressed
// into cell 0, a 32-bit immediate from the tools dropped at 1, the palette
// scrolled by its track down to HLT, which is dropped at 5, then Step
// pressed three times.
#include <cmath>
#include <string>

#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/played_input.h"

namespace program_by_mouse_test {

using editor_fixture::Text;
using qwl::Value;

using played_input::WindowPoint;
void Press(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    WindowPoint(guiX, guiY, &x, &y);
    IO_SetMousePosition(x, y);
    IO_MouseDownEvent(1, x, y);
}
void Release(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    WindowPoint(guiX, guiY, &x, &y);
    IO_MouseUpEvent(1, x, y);
}

// Where the clicks land at the default layout.
struct Click {
    const char* what;
    double x, y;
};
constexpr double kCell = (3803.9 - 2910 - 250) / 3;
const Click kClicks[] = {
    {"card MOV to EAX", 4300, 600 + 5 * 256 + 128},
    {"cell 0", 2972 + kCell / 2, 556 + kCell / 2},
    {"tool imm32", 4000, 2598},
    {"cell 1", 2972 + 1.5 * kCell, 556 + kCell / 2},
    {"palette track at 0.86", 5345, 556 + 2044 * 0.86},  // card 78's top near 1001
    {"card HLT", 4300, 1130},
    {"cell 5", 2972 + 2.5 * kCell, 556 + 1.5 * kCell},
    {"Step", 790, 2857},
    {"Step", 790, 2857},
    {"Step", 790, 2857},
};
constexpr int32_t kFirstClickFrame = 4;
constexpr int32_t kFramesPerClick = 3;  // press, release, a frame to settle

int32_t s_frame = 0;
std::string s_steps;

void Eip(CInstance* con)
{
    const Value eip = qwl::Get(Value(*qwl::Member(con, game::row_eip)), game::row_value);
    s_steps += Text(eip) + (RValue_ToBool(qwl::Member(con, game::row_running)) ? "r " : " ");
}

// Before the controller's own Step of every frame.
void PlayedController(CInstance* self, CInstance* other)
{
    ++s_frame;
    if (s_frame == 1) qwl::StoreMember(self, game::row_interval, Value(1.0));
    const int32_t n = (s_frame - kFirstClickFrame) / kFramesPerClick;
    const int32_t phase = (s_frame - kFirstClickFrame) % kFramesPerClick;
    constexpr int32_t kClickCount = static_cast<int32_t>(sizeof kClicks / sizeof kClicks[0]);
    if (s_frame >= kFirstClickFrame && n < kClickCount) {
        if (phase == 0) Press(kClicks[n].x, kClicks[n].y);
        if (phase == 1) Release(kClicks[n].x, kClicks[n].y);
        if (phase == 0 && n >= 7) Eip(self);
    }
    game::qwl_Object_con_Step_0(self, other);
}

void Report(std::FILE* out)
{
    Value pane = qwl::Target(static_cast<double>(game::OBJ_BLOCKS_FRAME));
    std::string cells;
    for (int32_t a = 0; a < 1400; ++a) {
        Value cell = game::editor::Cell(a);
        if (game::editor::IsEmpty(cell)) continue;
        cells += std::to_string(a) + ":" + Text(qwl::Get(cell, game::row_instruction_name)) + ":" +
                 Text(qwl::Get(cell, game::row_opcode)) + " ";
    }
    std::fprintf(out, "cells %s\n", cells.c_str());
    Value con = qwl::Target(static_cast<double>(game::OBJ_CON));
    std::fprintf(out, "end %s %s\n", Text(qwl::Get(qwl::Get(con, game::row_eip), game::row_value)).c_str(),
                 Text(qwl::Get(con, game::row_running)).c_str());
    std::fprintf(out, "held %s\n", Text(qwl::Get(pane, game::row_block_held)).c_str());
    std::fprintf(out, "steps %s\n", s_steps.c_str());
}

TEST(ProgramByMouse, PickDropAndStepAProgram)
{
    const game_run::Run run = game_run::RunGame(
        kFirstClickFrame + 10 * kFramesPerClick + 6,
        [] { game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(PlayedController)); }, Report);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("cells"), "0:MOV:B8 1:imm:00 00 00 00 5:HLT:F4 ");
    // EIP before each Step: the MOV moves to its immediate, the immediate on to the HLT.
    EXPECT_EQ(run.Fact("steps"), "0 1 5 ");
    EXPECT_EQ(run.Fact("end"), "6 false");
    EXPECT_EQ(run.Fact("held"), "-4");
}

}  // namespace program_by_mouse_test
