// The block editors in the running game, fed through the window's input
// events: what the code pane sees of mouse_is_over_modrm (the open editors'
// finding of the previous frame, as the pane draws before them), a press on
// the delimiter under an open ModR/M panel, and an immediate clicked and
// typed into.
#include <cmath>

#include "runner/gfx/record/draw_record.h"
#include "runner/input/io_state.h"
#include "runner/input/io_window_handlers.h"
#include "runner/script/builtin_variables.h"
#include "tests/game/editor/editor_fixture.h"

namespace block_editors_run_test {

using namespace editor_fixture;

void Fact(const std::string& key, const std::string& value)
{
    std::fprintf(game_run::s_facts, "%s %s\n", key.c_str(), value.c_str());
}

// The window point whose GUI point is (gx, gy), from the linear mapping.
void WindowPoint(double gx, double gy, int32_t* wx, int32_t* wy)
{
    float ax = 0, ay = 0, bx = 0, by = 0;
    Input_WindowToGui(0, 0, &ax, &ay);
    Input_WindowToGui(1000, 1000, &bx, &by);
    *wx = static_cast<int32_t>(std::lround((gx - ax) * 1000 / (bx - ax)));
    *wy = static_cast<int32_t>(std::lround((gy - ay) * 1000 / (by - ay)));
}
void MoveTo(double gx, double gy)
{
    int32_t x = 0, y = 0;
    WindowPoint(gx, gy, &x, &y);
    IO_SetMousePosition(x, y);
}
void Button(double gx, double gy, bool down)
{
    int32_t x = 0, y = 0;
    WindowPoint(gx, gy, &x, &y);
    IO_SetMousePosition(x, y);
    if (down)
        IO_MouseDownEvent(1, x, y);
    else
        IO_MouseUpEvent(1, x, y);
}

// The test's blocks keep their places on the GUI whatever the pane's pass did.
struct Placed {
    Value block;
    double x, y;
};
std::vector<Placed> s_placed;
std::string s_seen;  // what the pane's Draw GUI found in mouse_is_over_modrm, a frame a character
int32_t s_frame = 0;

void PaneDrawGui(CInstance* self, CInstance* other)
{
    s_seen += RValue_ToBool(qwl::Global(game::row_mouse_is_over_modrm).get()) ? "1" : "0";
    game::qwl_Object_blocks_frame_Draw_64(self, other);
    for (Placed& placed : s_placed) {
        Value target(placed.block), gx(placed.x), gy(placed.y);
        CInstance* block = nullptr;
        CInstance* outer = nullptr;
        qwl::WithLoop with(block, outer, *target.get());
        if (with.Runs()) do {
                BuiltinVar_Set(block, game::row_x.id, ARRAY_INDEX_NO_INDEX, gx.get());
                BuiltinVar_Set(block, game::row_y.id, ARRAY_INDEX_NO_INDEX, gy.get());
            } while (with.Next());
    }
}

// A key with its character: down in one frame, up in the next.
constexpr int32_t kKeyMinus = 189;
void KeyDown(char c)
{
    IO_KeyDownEvent(c == '-' ? kKeyMinus : c, 0, false);
    IO_CharEvent(static_cast<uint32_t>(c));
}
void KeyUp(char c) { IO_KeyUpEvent(c == '-' ? kKeyMinus : c, 0); }

// The ModR/M block's panel spans (3500, 932)-(4300, 1332), over the
// delimiter at x 3803.9; the immediate's cell is (1000, 700)-(1200, 900).
void Script(int32_t frame)
{
    switch (frame) {
    case 2: {
        Value pane = Pane();
        qwl::Set(pane, game::row_first_address, Value(0.0));
        qwl::Set(pane, game::row_cellcount, Value(27.0));
        PlaceBlock(Palette(PAL_MOV), 0);
        s_placed.push_back({Cell(1), 3500, 700});
        s_placed.push_back({PlaceBlock(Palette(PAL_IMM32), 20), 1000, 700});
        MoveTo(3800, 1100);
        break;
    }
    case 4: Button(3800, 1100, true); break;
    case 5: Button(3800, 1100, false); break;
    case 6:
        Fact("delimiter",
             Read(Pane(), game::row_moving_delimiter) + " " + Read(s_placed[0].block, game::row_show_editor));
        break;
    case 7: MoveTo(3000, 2500); break;
    case 10: Button(1100, 800, true); break;  // the immediate; the ModR/M editor closes
    case 11: Button(1100, 800, false); break;
    // The release clears the entry in its frame: typing starts a frame later.
    case 13: KeyDown('2'); break;
    case 14: KeyUp('2'); break;
    case 15: KeyDown('5'); break;
    case 16: KeyUp('5'); break;
    case 17: KeyDown('5'); break;
    case 18: KeyUp('5'); break;
    case 19: KeyDown('-'); break;
    case 20:
        KeyUp('-');
        MoveTo(3800, 1100);  // where the closed ModR/M panel was
        break;
    case 21: DrawRecord_Start(); break;
    case 22: {
        DrawRecord_Stop();
        const Value imm = s_placed[1].block;
        std::string shown;
        for (const DrawRecord& r : DrawRecord_List())
            if (r.kind == DRAW_RECORD_TEXT && r.p[0] == 1036.0f && r.p[1] == 1110.0f && r.p[2] == 2.0f) shown += r.text;
        Fact("typed", Read(imm, game::row_subtitle) + " " + Read(imm, game::row_opcode) + " " + shown);
        break;
    }
    case 26: Fact("seen", s_seen); break;
    default: break;
    }
}

void ScriptedController(CInstance* self, CInstance* other)
{
    game::qwl_Object_con_Step_0(self, other);
    Script(++s_frame);
}

TEST(BlockEditorsRun, ThePaneSeesTheEditorsFlagOfThePreviousFrameAndTypedDigitsReachTheBlock)
{
    const game_run::Run run = game_run::RunGame(
        28,
        [] {
            NoteEffects();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(ScriptedController));
            game_run::Replace("qwl_Object_blocks_frame_Draw_64", reinterpret_cast<void*>(PaneDrawGui));
        },
        nullptr);
    ASSERT_EQ(run.status, 0) << run.output;
    // Frame 2 places the blocks and puts the mouse over the ModR/M panel; the
    // pane sees it from frame 4 on, until the mouse leaves it (frame 8, seen
    // in frame 9). The closed editor (from frame 11) raises nothing.
    EXPECT_EQ(run.Fact("seen").substr(0, 24), "000111110000000000000000");
    // The press on the delimiter under the panel starts no drag; the panel stays open.
    EXPECT_EQ(run.Fact("delimiter"), "false true");
    EXPECT_EQ(run.Fact("typed"), "-255 01 FF FF FF -255");
}

}  // namespace block_editors_run_test
