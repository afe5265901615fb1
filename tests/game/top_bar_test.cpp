// The top bar played through the game's input: "New" answered no, then yes;
// "Open" from another page and again; the "Computer" tab; the volume slider
// dragged past both ends; the heat level of the frame; and the runtime
// settings pane's slider.
#include <cmath>
#include <string>

#include "game/controller/runtime_settings.h"
#include "game/controller/top_bar.h"
#include "game/panels/panel_support.h"
#include "runner/core/object/struct_building.h"
#include "runner/dialog/dialog.h"
#include "tests/game/editor/editor_fixture.h"
#include "tests/game/panels/panel_run.h"

namespace top_bar_test {

using panel_run::Fact;
using qwl::Value;

std::string Show(const Value& value) { return editor_fixture::Text(value); }

void GuiToWindow(double guiX, double guiY, int32_t* x, int32_t* y)
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Input_WindowToGui(0, 0, &x0, &y0);
    Input_WindowToGui(100, 100, &x1, &y1);
    *x = static_cast<int32_t>(std::lround((guiX - x0) / ((x1 - x0) / 100)));
    *y = static_cast<int32_t>(std::lround((guiY - y0) / ((y1 - y0) / 100)));
}
void Move(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, guiY, &x, &y);
    IO_SetMousePosition(x, y);
}
void Press(double guiX, double guiY)
{
    int32_t x = 0, y = 0;
    GuiToWindow(guiX, guiY, &x, &y);
    IO_SetMousePosition(x, y);
    IO_MouseDownEvent(1, x, y);
}
void Release() { IO_MouseUpEvent(1, IO_GetWindowMouseX(), IO_GetWindowMouseY()); }

Value Os() { return qwl::Target(static_cast<double>(game::OBJ_V_OPERATING_SYSTEM)); }

double Count(game::GameObject object)
{
    return RValue_AsReal(
        game::panel::CallByName(nullptr, nullptr, "instance_number", {qwl::Target(static_cast<double>(object))}).get());
}

// The blocks and labels, the grid's filled cells and length, the control
// unit's and the queue's entries, and the program's name.
std::string Program()
{
    Value grid = qwl::Get(editor_fixture::Pane(), game::row_blocks_array);
    int32_t filled = 0;
    for (int32_t i = 0; i < RefArray_Length(grid->arr); ++i)
        if (RValue_Kind(RefArray_Element(grid->arr, i)) != VALUE_REAL || RefArray_Element(grid->arr, i)->real != 0)
            ++filled;
    Value ecu = qwl::Get(panel_run::Panel(game::row_ecu), game::row_data);
    Value queue = qwl::Get(panel_run::Panel(game::row_isbq), game::row_data);
    std::string slots;
    for (int32_t i = 0; RValue_Kind(queue.get()) == VALUE_ARRAY && i < RefArray_Length(queue->arr); ++i)
        slots += editor_fixture::Text(RefArray_Element(queue->arr, i)) + ",";
    return "blocks " + Show(Value(Count(game::OBJ_BLOCK))) + " labels " + Show(Value(Count(game::OBJ_LABEL))) +
           " cells " + std::to_string(filled) + "/" + std::to_string(RefArray_Length(grid->arr)) + " ecu " + Show(ecu) +
           " queue " + slots + " name [" + Show(qwl::Get(panel_run::Con(), game::row_save_as_name)) + "]";
}

void MakeProgram()
{
    Value mov = editor_fixture::PlaceBlock(editor_fixture::Palette(editor_fixture::PAL_MOV), 10);
    editor_fixture::PlaceBlock(editor_fixture::Palette(editor_fixture::PAL_HLT), 20);
    Value record;
    RValue_SetNewStruct(record.get());
    qwl::Set(record, game::row_color, Value(255.0));
    qwl::Set(record, game::row_text, Value("start"));
    qwl::Set(record, game::row_location, Value(10.0));
    qwl::Set(record, game::row_number, Value(0.0));
    Value x(0.0), y(0.0), depth(-50.0), object(static_cast<double>(game::OBJ_LABEL)), label;
    qwl::CallBuiltin(nullptr, nullptr, label.get(), game::ref_instance_create_depth, x, y, depth, object, record);
    qwl::Set(panel_run::Panel(game::row_ecu), game::row_data, mov);
    Value six(6.0), queue;
    qwl::CallBuiltin(nullptr, nullptr, queue.get(), game::ref_array_create, six, mov);
    qwl::Set(panel_run::Panel(game::row_isbq), game::row_data, queue);
    qwl::Set(panel_run::Con(), game::row_save_as_name, Value("prog"));
}

ScriptedDialogForm s_dialogs;

// "New" at x 4200, "Open" at 5000, both from y 32; the volume track from
// fx - 390 to fx - 100 at y 3026 to 3052, the code pane's edge fx at 2910.
TEST(TopBar, NewOpenTheComputerTabAndTheVolumeSlider)
{
    panel_run::s_script = [](int32_t frame, CInstance*) {
        switch (frame) {
        case 2:
            MakeProgram();
            Fact("before", Program());
            break;
        case 4: Press(4215, 45); break;
        case 5: Release(); break;
        case 7:
            Fact("after_no", Program());
            Press(4215, 45);
            break;
        case 8: Release(); break;
        case 10:
            Fact("after_yes", Program());
            Fact("question", s_dialogs.shown.empty() ? "none" : s_dialogs.shown[0].prompt + s_dialogs.shown[0].text);
            qwl::Set(Os(), game::row_pane_open, Value(3.0));
            Press(5015, 45);
            break;
        case 11: Release(); break;
        case 13:
            Fact("open_from_3", Show(qwl::Get(Os(), game::row_pane_open)));
            Press(5015, 45);
            break;
        case 14: Release(); break;
        case 16:
            Fact("open_again", Show(qwl::Get(Os(), game::row_pane_open)));
            qwl::SetGlobal(game::row_vol, Value(0.5));
            Press(2910 - 200, 3040);
            break;
        case 18:
            Fact("vol_pressed", Show(qwl::Global(game::row_vol)));
            Move(100, 3040);
            break;
        case 20:
            Fact("vol_left", Show(qwl::Global(game::row_vol)));
            Move(4000, 2000);
            break;
        case 22:
            Fact("vol_right", Show(qwl::Global(game::row_vol)));
            Release();
            break;
        case 24: Move(2910 - 300, 3040); break;
        case 26:
            Fact("vol_released", Show(qwl::Global(game::row_vol)));
            Press(100, 190);
            break;
        case 27: Release(); break;
        case 29: Fact("tab", Show(qwl::Get(editor_fixture::Pane(), game::row_frame_x))); break;
        default: break;
        }
    };
    const game_run::Run run = game_run::RunGame(
        40,
        [] {
            // The heat follows the real frame rate, which the report reads a
            // frame after the last Draw GUI did: only frames as slow as the
            // drawn desk keep both in one band.
            game_run::KeepPixels();
            game_run::Replace("qwl_Object_con_Step_0", reinterpret_cast<void*>(panel_run::ScriptedController));
            game_run::Replace("qwl_Object_blocks_frame_Draw_64", reinterpret_cast<void*>(panel_run::NoCodePane));
            editor_fixture::NoteEffects();
            s_dialogs.answers = {DialogAnswer{false, "", ""}, DialogAnswer{true, "", ""}};
            Dialog_SetForm(&s_dialogs);
        },
        // The heat level the last Draw GUI left, from the frame rate it read.
        [](std::FILE* out) {
            Value fpsReal;
            BuiltinVar_Get(nullptr, game::row_fps_real.id, ARRAY_INDEX_NO_INDEX, fpsReal.get());
            std::fprintf(out, "heat %s %s\n", Show(qwl::Global(game::row_heatlevel)).c_str(),
                         Show(Value(game::HeatLevel(RValue_AsReal(fpsReal.get())))).c_str());
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("before"),
              "blocks 3 labels 1 cells 3/1400 ecu instance queue "
              "instance,instance,instance,instance,instance,instance, name [prog]");
    EXPECT_EQ(run.Fact("after_no"), run.Fact("before"));
    // Yes: no block, label or name left; the control unit and the queue keep
    // what they held.
    EXPECT_EQ(run.Fact("after_yes"),
              "blocks 0 labels 0 cells 0/1400 ecu instance queue "
              "instance,instance,instance,instance,instance,instance, name []");
    EXPECT_EQ(run.Fact("question"), "Are you sure you want to start a new program? (Unsaved changes will be deleted)");
    EXPECT_EQ(run.Fact("open_from_3"), "1");
    EXPECT_EQ(run.Fact("open_again"), "0");
    // The press sets the volume from the pointer at once; the drag clamps it.
    // 190 of the track's 290 units, give or take a window pixel.
    EXPECT_NEAR(std::stod(run.Fact("vol_pressed")), 190.0 / 290, 0.03);
    EXPECT_EQ(run.Fact("vol_left"), "0");
    EXPECT_EQ(run.Fact("vol_right"), "1");
    EXPECT_EQ(run.Fact("vol_released"), "1");
    const std::string heat = run.Fact("heat");
    EXPECT_EQ(heat.substr(0, heat.find(' ')), heat.substr(heat.find(' ') + 1)) << heat;
    EXPECT_EQ(run.Fact("tab"), "4550");
}

// The slider takes its first value in the Step after the press, follows the
// pointer while held and clamps at both ends; a release ends the drag.
TEST(RuntimeSettings, TheSliderSetsStepsPerFrameWhileDragged)
{
    const game_run::Run run = panel_run::RunPanels(20, [](int32_t frame, CInstance*) {
        Value settings = qwl::Target(static_cast<double>(game::OBJ_RUNTIME_SETTINGS));
        const auto note = [&](const char* key) {
            Fact(key, Show(qwl::Global(game::row_stepsperframe)) + " " +
                          Show(qwl::Get(settings, game::row_steps_per_frame_slider_pos)));
        };
        switch (frame) {
        case 2:
            note("start");
            qwl::SetGlobal(game::row_rightpane, Value(1.0));
            break;
        case 4: Press(4000, 750); break;
        case 5: Move(5400, 100); break;
        case 7:
            note("right");
            Move(3000, 750);
            break;
        case 9:
            note("left");
            Release();
            break;
        case 11: Move(4500, 750); break;
        case 13: note("released"); break;
        default: break;
        }
    });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("start"), "1 0");
    EXPECT_EQ(run.Fact("right"), "9999 1");
    EXPECT_EQ(run.Fact("left"), "1 0");
    EXPECT_EQ(run.Fact("released"), "1 0");
}

}  // namespace top_bar_test
