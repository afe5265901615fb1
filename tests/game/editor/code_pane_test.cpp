// The code pane's state after Create, its Step event (the edge and delimiter
// drags, the shape buttons) and the start of its Draw GUI event (the tabs,
// the mouse-over flag, the headings' scale), driven by scripted input.
#include "game/editor/code_pane.h"
#include "tests/game/editor/editor_fixture.h"

namespace code_pane_test {

using namespace editor_fixture;

// Writes one line, the key and then the value, which the tests look up by key with run.Fact. The
// value may contain spaces, and a trailing one counts: the expected "state" and "over" texts end
// in a space.
void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

void StateScenarios(std::FILE* out)
{
    // The rows below are read in the same order as the expected "state" text, so adding or moving
    // one means changing both. Read gives "unset" for a field it can't read, which keeps the later
    // values in their places.
    Value pane = Pane();
    std::string state;
    for (const OVCVarRow* row : {&game::row_frame_x,
                                 &game::row_frame_width,
                                 &game::row_min_frame_x,
                                 &game::row_resizing,
                                 &game::row_grid_mode,
                                 &game::row_delimiter_position,
                                 &game::row_moving_delimiter,
                                 &game::row_show_pointers,
                                 &game::row_show_jumps,
                                 &game::row_first_address,
                                 &game::row_inspected_address,
                                 &game::row_cellcount,
                                 &game::row_rows,
                                 &game::row_columns,
                                 &game::row_block_held,
                                 &game::row_label_held,
                                 &game::row_info_box_on,
                                 &game::row_info_box_block,
                                 &game::row_instruction_width_occupancy_outline_color,
                                 &game::row_current_instruction_occupancy,
                                 &game::row_labelnum,
                                 &game::row_number_of_blocks})
        state += Read(pane, *row) + " ";
    Fact(out, "state", state);
    // A global rather than a field of the pane, so it can't go through the row list above.
    Fact(out, "rightpane", Text(qwl::Global(game::row_rightpane)));
    Value array = qwl::Get(pane, game::row_blocks_array);
    int32_t zeros = 0;
    for (int32_t i = 0; i < RefArray_Length(array->arr); ++i) {
        const RValue* cell = RefArray_Element(array->arr, i);
        // Counts a cell only if it is a real equal to 0, so an undefined or boolean cell leaves
        // the second number short of the length.
        zeros += RValue_Kind(cell) == VALUE_REAL && cell->real == 0 ? 1 : 0;
    }
    Fact(out, "cells", std::to_string(RefArray_Length(array->arr)) + " " + std::to_string(zeros));
}

TEST(CodePaneCreate, ThePaneStartsWithItsStateAndAnEmptyMemory)
{
    const game_run::Run run = RunEditor(StateScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    // Read after the first frame: its grid pass has laid out 27 cells in 9 rows of
    // 3 (Create leaves 0, 1 and 1) and started the occupancy counter at 0 (Create: 1).
    EXPECT_EQ(run.Fact("state"),
              "2910 2554 1024 false 1 0.65 false false false 0 -1 27 9 3 -4 -4 false -4 16777215 0 0 79 ");
    EXPECT_EQ(run.Fact("rightpane"), "0");
    EXPECT_EQ(run.Fact("cells"), "1400 1400");
}

// --- the Step event --------------------------------------------------------------

void Step(double x, double y, bool pressed, bool held)
{
    // The input stays in force until the next call, and the pane keeps its state between calls, so
    // consecutive steps form one drag. Press and hold are separate because a drag continues with
    // the button held but not newly pressed.
    s_input = {x, y, pressed, held, false};
    RunEvent(game::OBJ_BLOCKS_FRAME, game::qwl_Object_blocks_frame_Step_0);
}

// The pane's drag state as one line, in the field order that the expected texts follow. The
// delimiter is rounded to four decimals because a dragged position is a quotient.
std::string Geometry()
{
    Value pane = Pane();
    char text[160];
    std::snprintf(text, sizeof text, "%s %s %.4f %s %s %s", Read(pane, game::row_frame_x).c_str(),
                  Read(pane, game::row_frame_width).c_str(),
                  RValue_AsReal(qwl::Get(pane, game::row_delimiter_position).get()),
                  Read(pane, game::row_moving_delimiter).c_str(), Read(pane, game::row_resizing).c_str(),
                  Read(pane, game::row_grid_mode).c_str());
    return text;
}

// The steps build on one another: each starts from the geometry and flags the previous ones left,
// so reordering them changes the expected values.
void StepScenarios(std::FILE* out)
{
    // Must come before the first Step, since the event reads the mouse through the built-ins
    // replaced here.
    ScriptInput();
    Value pane = Pane();
    // The delimiter (3803.9) moves within 3420.8 .. 4953.2.
    Step(3790, 1000, true, true);
    // The position is the share of the width to the right of the delimiter: 2910 + (1 - 0.65) *
    // 2554 = 3803.9. With the mouse at 3790 it becomes 1 - 880 / 2554 = 0.6554.
    Fact(out, "grip", Geometry());
    Step(3500, 1000, false, true);
    Fact(out, "drag_3500", Geometry());
    // Left of the 3420.8 limit. The delimiter keeps its last position, 0.7690, instead of moving
    // on to the limit, which would read 0.8000.
    Step(3300, 1000, false, true);
    Fact(out, "drag_3300", Geometry());
    Step(3300, 1000, false, false);
    Fact(out, "release", Geometry());
    // Back to 0.65, because the presses below are placed relative to 3803.9.
    qwl::Set(pane, game::row_delimiter_position, Value(0.65));

    // With this flag set, the same press at 3790 must leave both the position and moving_delimiter
    // unchanged.
    qwl::SetGlobal(game::row_mouse_is_over_modrm, Value(true));
    Step(3790, 1000, true, true);
    Fact(out, "grip_under_modrm", Geometry());
    // The shape buttons take presses even under a ModR/M editor.
    Step(3803.9 - 250, 2800, true, true);
    Fact(out, "lines", Geometry());
    qwl::SetGlobal(game::row_mouse_is_over_modrm, Value(false));
    // A second press on the same button shows that it sets grid_mode to 0 and doesn't toggle it.
    Step(3803.9 - 250, 2800, true, true);
    Fact(out, "lines_again", Geometry());
    Step(3803.9 - 250, 2800, false, false);
    // In both the grip and the "Grid" button.
    Step(3803.9 - 25, 2800, true, true);
    // One press does both: the delimiter goes to 3778.9, giving 1 - 868.9 / 2554 = 0.6598, and
    // grid_mode returns from 0 to 1.
    Fact(out, "grip_and_grid", Geometry());
    Step(3803.9 - 25, 2800, false, false);
    qwl::Set(pane, game::row_delimiter_position, Value(0.65));

    // The edge drag keeps the pane between 654 and 4440 wide.
    qwl::Set(pane, game::row_resizing, Value(true));
    // The right edge stays at 2910 + 2554 = 5464 while the left one follows the mouse. At 500 it
    // stops at 1024, 4440 wide; at 5000 it stops at 4810, 654 wide.
    Step(500, 1000, false, true);
    Fact(out, "edge_500", Geometry());
    Step(5000, 1000, false, true);
    Fact(out, "edge_5000", Geometry());
    Step(2000, 1000, false, false);
    Fact(out, "edge_release", Geometry());
    // An operating-system pane narrows the pane; frame_width stays.
    qwl::Set(qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)), game::row_pane_open, Value(2.0));
    // No button is down, so the move of frame_x from 2000 to 2550 comes from the open pane alone.
    Step(0, 0, false, false);
    Fact(out, "os_pane", Geometry());
    qwl::Set(qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)), game::row_pane_open, Value(0.0));
    // Set elsewhere beyond the edge's bounds: pulled back.
    qwl::Set(pane, game::row_frame_x, Value(6000.0));
    // frame_x returns to 4810, but frame_width stays 3464 because no edge drag is running to
    // recompute it.
    Step(0, 0, false, false);
    Fact(out, "pulled_back", Geometry());
}

TEST(CodePaneStep, EdgeAndDelimiterDragsAndTheShapeButtons)
{
    const game_run::Run run = RunEditor(StepScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    // RunEditor catches a script exception and writes it as the "error" fact, so this check shows
    // the message before the facts that were not reached fail.
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        // frame_x, frame_width, delimiter_position, moving_delimiter, resizing, grid_mode
        // The press takes the delimiter to the mouse in its own step.
        {"grip", "2910 2554 0.6554 true false 1"},
        {"drag_3500", "2910 2554 0.7690 true false 1"},
        {"drag_3300", "2910 2554 0.7690 true false 1"},
        {"release", "2910 2554 0.7690 false false 1"},
        {"grip_under_modrm", "2910 2554 0.6500 false false 1"},
        {"lines", "2910 2554 0.6500 false false 0"},
        {"lines_again", "2910 2554 0.6500 false false 0"},
        {"grip_and_grid", "2910 2554 0.6598 true false 1"},
        {"edge_500", "1024 4440 0.6500 false true 1"},
        {"edge_5000", "4810 654 0.6500 false true 1"},
        // The release step takes the mouse once more.
        {"edge_release", "2000 3464 0.6500 false false 1"},
        {"os_pane", "2550 3464 0.6500 false false 1"},
        {"pulled_back", "4810 3464 0.6500 false false 1"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- the start of Draw GUI ---------------------------------------------------------

int s_headings = 0;
// Stands in for the text built-in: it counts the call, draws nothing and returns undefined.
void CountHeading(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    ++s_headings;
    RValue_InitUndefined(&result);
}

void Draw(double x, double y, bool pressed)
{
    s_input = {x, y, pressed, pressed, false};
    RunEvent(game::OBJ_BLOCKS_FRAME, game::qwl_Object_blocks_frame_Draw_64);
}

void DrawScenarios(std::FILE* out)
{
    ScriptInput();
    Builtin_Replace("draw_text_ext_transformed", CountHeading);
    std::string tabs = Text(qwl::Global(game::row_rightpane));
    const double more[] = {5300, 3030}, runtime[] = {5000, 3030};
    // Pressing the tab that is open returns to 0, and pressing the other one switches directly.
    // From 0 the presses give 2, 1, 0, 1, 2, 0.
    for (const double* tab : {more, runtime, runtime, runtime, more, more}) {
        Draw(tab[0], tab[1], true);
        tabs += " " + Text(qwl::Global(game::row_rightpane));
    }
    Fact(out, "tabs", tabs);
    // A press elsewhere leaves the tab alone.
    Draw(4000, 3030, true);
    Fact(out, "press_elsewhere", Text(qwl::Global(game::row_rightpane)));

    // The draws above were counted too, so the counter restarts before each measured draw.
    s_headings = 0;
    Draw(4000, 1000, false);
    const int shown = s_headings;
    qwl::SetGlobal(game::row_rightpane, Value(1.0));
    s_headings = 0;
    Draw(4000, 1000, false);
    Fact(out, "headings", std::to_string(shown) + " " + std::to_string(s_headings));
    qwl::SetGlobal(game::row_rightpane, Value(0.0));

    std::string over;
    // The left edge itself, just outside it, further outside, and the right edge at 2910 + 2554 =
    // 5464, which still counts as over the pane.
    for (const double x : {2910.0, 2909.0, 2890.0, 5464.0}) {
        Draw(x, 5, false);
        over += Text(qwl::Global(game::row_mouse_over_codepane)) + " ";
    }
    Fact(out, "over", over);
}

TEST(CodePaneDrawGui, TabsToggleTheRightPaneAndTheMouseOverFlagStartsAtTheEdge)
{
    const game_run::Run run = RunEditor(DrawScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("tabs"), "0 2 1 0 1 2 0");
    EXPECT_EQ(run.Fact("press_elsewhere"), "0");
    // The two headings only while the code pane itself is shown.
    EXPECT_EQ(run.Fact("headings"), "2 0");
    EXPECT_EQ(run.Fact("over"), "true false false true ");
}

TEST(CodePaneDrawGui, TheHeadingsScaleWithThePaneWidth)
{
    const struct {
        double width;
        double scale;
    } kCases[] = {{500, 0.5},  {1024, 0.5}, {1025, 1025.0 / 1500}, {1500, 1}, {2554, 2554.0 / 1500}, {2250, 1.5},
                  {3000, 1.5}, {4440, 1.5}};
    // The scale is width / 1500 with a ceiling of 1.5, so 2554 / 1500 = 1.703 is cut by std::min.
    // Up to 1024 it is a flat 0.5, and it jumps to about 0.683 at 1025.
    for (const auto& c : kCases)
        EXPECT_DOUBLE_EQ(game::BlocksFrame_TextScale(c.width), std::min(c.scale, 1.5)) << c.width;
}

}  // namespace code_pane_test
