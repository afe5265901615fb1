// The colour monitor, its editor and the input ports panel in a running
// game: the picture after a poll, the clicks that switch, open, close and
// clear, and the port editor's live rows after typing.
#include <cmath>
#include <string>
#include <vector>

#include "runner/core/object/struct_building.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/script/builtin_table.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/calls.h"
#include "tests/game/panels/panel_run.h"

namespace devices_run_test {

using namespace panel_run;

// Runs a builtin by name with neither self nor other. The arguments are held by value in the
// vector, which keeps them alive during the call. An unknown name is not reported: the caller gets
// a Value that was never filled.
Value Call(const char* name, std::vector<Value> args)
{
    int32_t index = -1;
    Value result;
    if (!Builtin_Find(name, &index)) return result;
    std::vector<RValue*> pointers;
    // The pointers go into the finished vector; adding an argument after this point could move the
    // elements and leave them dangling.
    for (Value& arg : args) pointers.push_back(arg.get());
    Builtin_Call(nullptr, nullptr, result.get(), static_cast<int32_t>(args.size()), index, pointers.data());
    return result;
}

// The instance that owns blocks_array, which PlaceBlock writes and CellText reads.
Value Frame() { return qwl::Target(static_cast<double>(game::OBJ_BLOCKS_FRAME)); }

// A block with the fields the monitor and the processor read, standing in its cell.
Value PlaceBlock(int32_t address, const char* opcode, double instruction, double occupancy)
{
    // An empty struct goes in as the creation record, so the block's fields come from the
    // assignments below.
    Value record;
    RValue_SetNewStruct(record.get());
    Value block = Call("instance_create_depth",
                       {Value(0.0), Value(0.0), Value(0.0), Value(static_cast<double>(game::OBJ_BLOCK)), record});
    qwl::Set(block, game::row_opcode, Value(opcode));
    qwl::Set(block, game::row_instruction, Value(instruction));
    qwl::Set(block, game::row_occupancy, Value(occupancy));
    qwl::Set(block, game::row_value, Value(0.0));
    qwl::Set(block, game::row_is_modrm, Value(false));
    qwl::Set(block, game::row_ram_position, Value(static_cast<double>(address)));
    CInstance* frame = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(frame, other, *Frame().get());
    // Only the head cell gets the block, even when occupancy is 4; the cells behind it keep what
    // they held.
    if (with.Runs()) qwl::StoreMemberElement(frame, game::row_blocks_array, address, block);
    return block;
}

// Tells a cell that holds an instance reference, "block", from one that holds anything else, "0".
std::string CellText(int32_t address)
{
    Value cells = qwl::Get(Frame(), game::row_blocks_array);
    return RValue_Kind(RefArray_Element(cells->arr, address)) == VALUE_REF ? "block" : "0";
}

// The memory panel's own size arrives with its Create: given here, since
// the wire pulses of the poll and of IN start or end on it.
void GiveMemoryPanelASize()
{
    qwl::Set(Panel(game::row_ram), game::row_width, Value(3600.0));
    qwl::Set(Panel(game::row_ram), game::row_height, Value(1040.0));
}

// The panel's corner at (x, y).
void PutPanel(const Value& panel, double x, double y)
{
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *panel.get());
    if (!with.Runs()) return;
    Value vx(x), vy(y);
    // x and y are built-in variables of the instance, so they are written by variable id and not
    // as fields like width and height.
    BuiltinVar_Set(self, game::row_x.id, ARRAY_INDEX_NO_INDEX, vx.get());
    BuiltinVar_Set(self, game::row_y.id, ARRAY_INDEX_NO_INDEX, vy.get());
}

bool Exists(const Value& instance) { return RValue_ToBool(Call("instance_exists", {instance}).get()); }

// Presses the button and leaves it down. The scenarios release it in the next frame and read the
// outcome in the frame after that.
void Click(double x, double y) { PressAt(x, y); }

// The frame whose event is recorded. The frame callback runs before that frame's drawing, so it
// may name the current frame or a later one, and the records are ready in the callback of the
// frame after.
int32_t s_recordFrame = -1;
int32_t s_recordRoomFrame = -1;  // for an event of the room's Draw beside one of the GUI
// Holds the last recorded event only: a new recording replaces the list, whichever wrapper made
// it.
std::vector<DrawRecord> s_records;

// Stands in for an object's draw event and still calls it in every frame, so the game draws as
// usual. The frame is passed as a pointer, which lets a test choose it while running and gives two
// wrapped events separate frames.
template <void (*Event)(CInstance*, CInstance*), int32_t* Frame = &s_recordFrame>
void Recorded(CInstance* self, CInstance* other)
{
    // Decided once before the event, so that start and stop stay paired.
    const bool recording = s_frame == *Frame;
    if (recording) DrawRecord_Start();
    Event(self, other);
    if (!recording) return;
    DrawRecord_Stop();
    s_records = DrawRecord_List();
}

// The colour and alpha of the filled rectangle from (x1, y1) to (x2, y2).
std::string FillOf(double x1, double y1, double x2, double y2)
{
    // Corners are compared within 0.01 because sizes such as 52.8 are not exact in binary. The
    // loop runs to the end, so of several rectangles with the same corners the one drawn last is
    // reported; "none" means there was no match.
    std::string found = "none";
    for (const DrawRecord& r : s_records)
        if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && std::fabs(r.p[0] - x1) < 0.01 &&
            std::fabs(r.p[1] - y1) < 0.01 && std::fabs(r.p[2] - x2) < 0.01 && std::fabs(r.p[3] - y2) < 0.01) {
            char text[48];
            std::snprintf(text, sizeof text, "%u@%.2f", r.colour[0], r.alpha);
            found = text;
        }
    return found;
}

// The recorded texts in drawing order, each with its y cut to a whole number, so one string checks
// wording, order and row position together.
std::string Texts()
{
    std::string texts;
    for (const DrawRecord& r : s_records)
        if (r.kind == DRAW_RECORD_TEXT) texts += r.text + "@" + std::to_string(static_cast<int>(r.p[1])) + "|";
    return texts;
}

// The monitor moved to (400, 400), 592 x 400: its power button spans
// (400, 736) to (496, 780). The editor box lies at 1954..2766 x 886..2420.
constexpr double kMx = 400, kMy = 400;
// One long scenario in which each case builds on the state left by the ones before: on and
// editor_open carry over from click to click, so moving or dropping a case changes the later
// expectations.
TEST(MonitorInGame, PictureClicksAndClearing)
{
    // Static, so that the lambda without captures can use it and the references placed in frame 76
    // are still there in frame 78.
    static Value s_blocks[3];
    const game_run::Run run = RunPanels(
        82,
        [](int32_t frame, CInstance*) {
            Value monitor = Panel(game::row_o_device);
            // Reads "on editor_open", in that order: "false true" is a monitor switched off with
            // its editor open.
            const auto state = [&] { return Read(monitor, game::row_on) + " " + Read(monitor, game::row_editor_open); };
            switch (frame) {
            case 1:
                GiveMemoryPanelASize();
                PutPanel(monitor, kMx, kMy);
                // The four hex bytes are red, green, blue and alpha. This block covers 1000 to
                // 1003 and gives the first pixel; the one at 1004 gives its right-hand neighbour.
                PlaceBlock(1000, "FF 00 00 FF", 0, 4);
                PlaceBlock(1004, "00 FF 00 80", 0, 4);
                break;
            case 2:
                Fact("fresh", state());
                qwl::Set(monitor, game::row_on, Value(true));
                s_recordFrame = 60;
                break;
            case 61:
                // The poll at tick 60 lands in the Step of frame 61.
                Fact("pixel_60", FillOf(kMx + 32, kMy + 32, kMx + 32 + 52.8, kMy + 32 + 33.6));
                // Frame 61 has not been drawn yet, so this still records the current frame, the
                // first with the polled picture.
                s_recordFrame = 61;
                break;
            case 62:
                Fact("pixel_61", FillOf(kMx + 32, kMy + 32, kMx + 32 + 52.8, kMy + 32 + 33.6));
                // The second pixel starts where the first ends: x from 484.8 to 537.6, with the
                // same y from 432 to 465.6.
                Fact("pixel2_61", FillOf(kMx + 32 + 52.8, kMy + 32, kMx + 32 + 2 * 52.8, kMy + 32 + 33.6));
                Fact("button_61", FillOf(kMx, kMy + 336, kMx + 96, kMy + 380));
                Click(kMx + 10, kMy + 360);  // power button: off, and the editor opens
                break;
            case 63: ReleaseAt(kMx + 10, kMy + 360); break;
            case 64:
                Fact("power_click", state());
                Click(2000, 1000);  // inside the box, outside the panel
                break;
            case 65: ReleaseAt(2000, 1000); break;
            case 66:
                Fact("box_click", state());
                // With the code pane flag set, a click outside must leave the editor open. Frame
                // 68 repeats the click at the same point with the flag cleared, and then it
                // closes.
                qwl::SetGlobal(game::row_mouse_over_codepane, Value(true));
                Click(3000, 200);  // outside both, over the code pane
                break;
            case 67: ReleaseAt(3000, 200); break;
            case 68:
                Fact("code_pane_click", state());
                qwl::SetGlobal(game::row_mouse_over_codepane, Value(false));
                Click(3000, 200);
                break;
            case 69: ReleaseAt(3000, 200); break;
            case 70:
                Fact("outside_click", state());
                qwl::SetGlobal(game::row_mouse_over_codepane, Value(true));
                Click(kMx + 10, kMy + 360);  // the button still switches; the editor stays shut
                break;
            case 71: ReleaseAt(kMx + 10, kMy + 360); break;
            case 72:
                Fact("button_over_code_pane", state());
                qwl::SetGlobal(game::row_mouse_over_codepane, Value(false));
                // (700, 600) is on the panel but off the power button: the editor opens and the
                // power stays on.
                Click(kMx + 300, kMy + 200);
                break;
            case 73: ReleaseAt(kMx + 300, kMy + 200); break;
            case 74:
                Fact("panel_click", state());
                Click(2054, 2350);  // "Toggle Power"
                break;
            case 75: ReleaseAt(2054, 2350); break;
            case 76:
                Fact("toggle_power", state());
                // This block's head lies before the display cells although its bytes reach 1001,
                // so clearing must keep it. The next one starts at 1396 and fills the last four
                // cells of memory, so clearing must remove it.
                s_blocks[0] = PlaceBlock(998, "11 22 33 44", 0, 4);
                s_blocks[1] = PlaceBlock(1396, "11 22 33 44", 0, 4);
                Click(2054, 2250);  // "Clear Disp. Buffer"
                break;
            case 77: ReleaseAt(2054, 2250); break;
            case 78:
                Fact("cleared", CellText(998) + " " + CellText(1000) + " " + CellText(1004) + " " + CellText(1396) +
                                    " " + std::to_string(Exists(s_blocks[0])) + std::to_string(Exists(s_blocks[1])) +
                                    " " + state());
                // A display copy that lost its entries: the screen's error is
                // caught, the face still drawn, and the poll it triggers makes
                // a fresh copy.
                qwl::Set(monitor, game::row_on, Value(true));
                // Three entries are indexes 0 to 2, so the picture fails when it asks for index 3.
                qwl::Set(monitor, game::row_data, Call("array_create", {Value(3.0)}));
                s_recordFrame = 79;
                break;
            case 80: {
                Value data = qwl::Get(monitor, game::row_data);
                // The button shows that drawing went on after the error. The length shows the
                // fresh copy: 400 entries for the cells 1000 to 1399.
                Fact("broken_copy",
                     FillOf(kMx, kMy + 336, kMx + 96, kMy + 380) + " " + std::to_string(RefArray_Length(data->arr)));
                break;
            }
            default: break;
            }
        },
        [] {
            game_run::Replace("qwl_Object_output_device_Draw_0",
                              reinterpret_cast<void*>(Recorded<game::qwl_Object_output_device_Draw_0>));
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("fresh"), "false false");
    EXPECT_EQ(run.Fact("pixel_60"), "none");
    EXPECT_EQ(run.Fact("pixel_61"), "255@1.00");     // FF 00 00 FF: pure red
    // Red is the lowest byte of a colour, so full green is 255 * 256 = 65280; alpha 80 hex is 128
    // / 255, about 0.50.
    EXPECT_EQ(run.Fact("pixel2_61"), "65280@0.50");  // 00 FF 00 80: green at half strength
    EXPECT_EQ(run.Fact("button_61"), "255@1.00");    // on: the red "Off" button
    EXPECT_EQ(run.Fact("power_click"), "false true");
    EXPECT_EQ(run.Fact("box_click"), "false true");
    EXPECT_EQ(run.Fact("code_pane_click"), "false true");
    EXPECT_EQ(run.Fact("outside_click"), "false false");
    EXPECT_EQ(run.Fact("button_over_code_pane"), "true false");
    EXPECT_EQ(run.Fact("panel_click"), "true true");
    EXPECT_EQ(run.Fact("toggle_power"), "false true");
    // Cell 998 keeps its block while 1000, 1004 and 1396 are emptied. In "10" the first placed
    // block still exists and the second is destroyed, not merely taken out of its cell.
    EXPECT_EQ(run.Fact("cleared"), "block 0 0 0 10 false true");
    EXPECT_EQ(run.Fact("broken_copy"), "255@1.00 400");
    // The caught error reaches the debug output.
    EXPECT_NE(run.output.find("index out of bounds request 3"), std::string::npos) << run.output;
}

TEST(InputPortsInGame, TheEditorListsBothPortsLiveAndInReadsTheKeyboard)
{
    const game_run::Run run = RunPanels(
        18,
        [](int32_t frame, CInstance* con) {
            Value ports = Panel(game::row_i_device);
            switch (frame) {
            case 1: {
                GiveMemoryPanelASize();
                Fact("created", Box(ports) + " " + Read(ports, game::row_max_width) + " " +
                                    Read(ports, game::row_max_height) + " " + Read(ports, game::row_editor_open));
                PutPanel(ports, 400, 400);
                // The same records in a map filled from port 1 down.
                Value map = qwl::Global(game::row_port_to_in_devices);
                Value zero = Call("ds_map_find_value", {map, Value(0.0)});
                Value one = Call("ds_map_find_value", {map, Value(1.0)});
                Value fresh = Call("ds_map_create", {});
                // Port 1 goes in first, yet the rows are expected with port 0 first, so the
                // editor's list must not follow the order of insertion.
                Call("ds_map_add", {fresh, Value(1.0), one});
                Call("ds_map_add", {fresh, Value(0.0), zero});
                qwl::SetGlobal(game::row_port_to_in_devices, fresh);
                // Left-over text that opening the editor must clear; frame 3 expects an empty
                // keyboard_string.
                Value typed("typed");
                BuiltinVar_Set(con, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, typed.get());
                PlaceBlock(0, "E5", 15, 1);  // IN EAX, port 0
                PlaceBlock(1, "00", 0, 1);
                // The panel now spans 400 to 800 by 400 to 2400, so this click lands on it.
                Click(600, 1000);
                break;
            }
            case 2: ReleaseAt(600, 1000); break;
            case 3: {
                Value typed;
                BuiltinVar_Get(con, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, typed.get());
                Fact("opened", Read(ports, game::row_editor_open) + " [" + Text(typed) + "]");
                // A key press needs both events, the key going down and the character it types;
                // the key comes up in the next frame.
                IO_KeyDownEvent('A', 0, false);
                IO_CharEvent('A');
                break;
            }
            case 4:
                IO_KeyUpEvent('A', 0);
                s_recordFrame = 5;
                break;
            case 6:
                Fact("rows", Texts());
                // "Step": one instruction in the controller's next Step.
                qwl::Set(Con(), game::row_running, Value(true));
                // Makes the run end after one instruction, so IN at cell 0 is executed and running
                // is false again by frame 8.
                qwl::Set(Con(), game::row_stop_after_step, Value(true));
                qwl::Set(Con(), game::row_interval, Value(1.0));
                break;
            case 8:
                Fact("eax", Read(Panel(game::row_eax), game::row_value) + " " + Read(Con(), game::row_running));
                Click(2000, 1000);  // inside the box, outside the panel
                break;
            case 9: ReleaseAt(2000, 1000); break;
            case 10:
                Fact("box_click", Read(ports, game::row_editor_open));
                Click(3000, 200);
                break;
            case 11: ReleaseAt(3000, 200); break;
            case 12:
                Fact("outside_click", Read(ports, game::row_editor_open));
                // The panel's own test does not ask about the code pane.
                qwl::SetGlobal(game::row_mouse_over_codepane, Value(true));
                Click(600, 1000);
                break;
            case 13: ReleaseAt(600, 1000); break;
            case 14:
                Fact("over_code_pane", Read(ports, game::row_editor_open));
                // Twice the created size of 400 x 2000, to show that caption and band grow with
                // the panel.
                qwl::Set(ports, game::row_width, Value(800.0));
                qwl::Set(ports, game::row_height, Value(4000.0));
                // The room's Draw has its own frame number; s_recordFrame stays at 5, so the GUI
                // event does not overwrite these records.
                s_recordRoomFrame = 15;
                break;
            case 16: {
                // The caption turned along the long side, scaled with the panel, over the black band.
                std::string caption = "none";
                for (const DrawRecord& r : s_records)
                    if (r.kind == DRAW_RECORD_TEXT && r.text == "Input Device Ports")
                        caption = std::to_string(static_cast<int>(r.p[0])) + " " +
                                  std::to_string(static_cast<int>(r.p[1])) + " " + std::to_string(r.p[2]) + " " +
                                  std::to_string(r.p[3]) + " " + std::to_string(static_cast<int>(r.p[4]));
                // The band runs from a third of the height, 400 + 1333.3, down to the panel's
                // bottom at 4400. Its right edge is a third of the width plus the 8 of its left
                // inset.
                Fact("caption", caption + " " + FillOf(408, 400 + 4000.0 / 3, 400 + 800.0 / 3 + 8, 4400));
                break;
            }
            default: break;
            }
        },
        [] {
            game_run::Replace("qwl_Object_input_devices_Draw_64",
                              reinterpret_cast<void*>(Recorded<game::qwl_Object_input_devices_Draw_64>));
            // The second template argument ties this wrapper to the room's frame number instead of
            // the default one.
            game_run::Replace(
                "qwl_Object_input_devices_Draw_0",
                reinterpret_cast<void*>(Recorded<game::qwl_Object_input_devices_Draw_0, &s_recordRoomFrame>));
        });
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.Fact("created"), "-1500 1000 400 2000 2048 4000 false");
    EXPECT_EQ(run.Fact("opened"), "true []");
    EXPECT_EQ(run.Fact("rows"),
              "In Ports@900|Port: 0@1086|KB_Last_Char_ASCII: 65@1146|Port: 1@1206|8_Direction_DPAD: 0@1266|");
    // 65 is the character code of "A", the same value the editor's row shows.
    EXPECT_EQ(run.Fact("eax"), "65 false");
    EXPECT_EQ(run.Fact("box_click"), "true");
    EXPECT_EQ(run.Fact("outside_click"), "false");
    EXPECT_EQ(run.Fact("over_code_pane"), "true");
    // Position 408, 4000, scale 4 both ways and an angle of 90 degrees, then the band: colour 0 is
    // black, fully opaque.
    EXPECT_EQ(run.Fact("caption"), "408 4000 4.000000 4.000000 90 0@1.00");
}

}  // namespace devices_run_test
