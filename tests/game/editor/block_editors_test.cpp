// The editors under placed blocks, called on the live room with scripted
// input: the immediate-value entry, the clicks on blocks (a macro block
// expands), the readings of the value box, and the ModR/M editor.
#include <utility>

#include "runner/core/object/struct_building.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/input/io_state.h"
#include "runner/script/builtin_variables.h"
#include "tests/game/editor/editor_fixture.h"

namespace block_editors_test {

using namespace editor_fixture;

// Scenarios write one line per result while the game runs, and the test reads it back by its key
// with run.Fact.
void Fact(std::FILE* out, const std::string& key, const std::string& value)
{
    std::fprintf(out, "%s %s\n", key.c_str(), value.c_str());
}

// The mouse in GUI coordinates, the left button's press and release, any
// key and Enter, as the editors' built-ins read them.
struct Input {
    // The default point lies outside the blocks and panels placed here, so a default Input means a
    // frame without any mouse or key action.
    double x = -1000, y = -1000;
    bool pressed = false, released = false, anyKey = false, enter = false;
};
// The replaced built-ins below read this one object. Helpers set it just before a frame and reset
// it after, so a press lasts for a single frame.
Input s_in;

void MouseX(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, s_in.x); }
void MouseY(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { RValue_InitReal(&result, s_in.y); }
// Button 1 is the left one. A query for another button, or without an argument, is answered with
// false even while a press is scripted.
bool Left(int32_t argc, RValue* args) { return argc > 0 && RValue_AsReal(&args[0]) == 1; }
void Pressed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, s_in.pressed && Left(argc, args));
}
void Released(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_InitBool(&result, s_in.released && Left(argc, args));
}
void KeyPressed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Code 1 asks for any key and 13 for Enter. Enter also counts as any key, but an ordinary key
    // does not answer to 13.
    const double key = argc > 0 ? RValue_AsReal(&args[0]) : 0;
    RValue_InitBool(&result, (key == 1 && (s_in.anyKey || s_in.enter)) || (key == 13 && s_in.enter));
}

// Must come first in a scenario: until these are replaced, the editors read the runner's real
// mouse and keyboard instead of s_in.
void ScriptInput()
{
    Builtin_Replace("device_mouse_x_to_gui", MouseX);
    Builtin_Replace("device_mouse_y_to_gui", MouseY);
    Builtin_Replace("mouse_check_button_pressed", Pressed);
    Builtin_Replace("mouse_check_button_released", Released);
    Builtin_Replace("keyboard_check_pressed", KeyPressed);
}

// Runs one event for the instance behind the reference, as a with statement would. The block is
// passed as both self and other.
void Draw(const Value& block, void (*event)(CInstance*, CInstance*))
{
    Value target(block);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) do {
            event(self, self);
        } while (with.Next());
}
void DrawImm(const Value& block) { Draw(block, game::qwl_Object_block_Draw_64); }
void DrawModrm(const Value& block) { Draw(block, game::qwl_Object_mod_rm_byte_block_Draw_64); }

// The entry is the runner's global keyboard_string, not a field of the block, so it is read
// without an instance and is shared by all editors.
std::string Typed()
{
    Value text;
    BuiltinVar_Get(nullptr, game::row_keyboard_string.id, ARRAY_INDEX_NO_INDEX, text.get());
    return Text(text);
}

// Each character typed as the runner takes it (appended to keyboard_string,
// the last character noted, a key pressed), one frame of the block each.
void Type(const Value& block, const std::string& keys)
{
    for (const char c : keys) {
        // Each character is appended to what the previous frame left, because the editor may
        // rewrite the string. For "5-3" the minus is taken out again, so the 3 follows a 5 and the
        // entry becomes "53".
        const std::string text = Typed() + c;
        IO_SetKeyboardString(text.c_str());
        IO_SetLastChar(c);
        // Resetting first clears any press and moves the mouse away, so that typing cannot also
        // count as a click that closes the editor.
        s_in = {};
        s_in.anyKey = true;
        DrawImm(block);
    }
    s_in = {};
}

// A left press (or release) at the point, one frame of the block.
void Click(const Value& block, double x, double y, bool press, void (*draw)(const Value&) = DrawImm)
{
    s_in = {};
    s_in.x = x;
    s_in.y = y;
    // A press and a release never share a frame, so a test can tell which of the two the editor
    // answers to.
    s_in.pressed = press;
    s_in.released = !press;
    draw(block);
    s_in = {};
}

// x and y are the runner's own variables of the instance.
void PutAt(const Value& block, double x, double y)
{
    // Moves only the drawing position that the clicks are measured against. The address,
    // ram_position, stays as it was.
    Value target(block), gx(x), gy(y);
    CInstance* self = nullptr;
    CInstance* other = nullptr;
    qwl::WithLoop with(self, other, *target.get());
    if (with.Runs()) do {
            BuiltinVar_Set(self, game::row_x.id, ARRAY_INDEX_NO_INDEX, gx.get());
            BuiltinVar_Set(self, game::row_y.id, ARRAY_INDEX_NO_INDEX, gy.get());
        } while (with.Next());
}

std::string Number(const Value& block)
{
    // In order: the number, the bytes in brackets, the subtitle, the value, whether the editor is
    // open, and the entry in brackets. The expected texts in the test follow this order.
    return Read(block, game::row_decimal_data) + " [" + Read(block, game::row_opcode) + "] " +
           Read(block, game::row_subtitle) + " " + Read(block, game::row_value) + " " +
           Read(block, game::row_show_imm_editor) + " [" + Typed() + "]";
}

// --- immediate-value entry -----------------------------------------------------

void EntryScenarios(std::FILE* out)
{
    ScriptInput();
    Value pane = Pane();
    // The shown page runs from 0 to 27, which includes address 20, where the block is reopened by
    // a click below.
    qwl::Set(pane, game::row_first_address, Value(0.0));
    qwl::Set(pane, game::row_cellcount, Value(27.0));
    const struct {
        const char* key;
        int32_t palette;
        double start;
        const char* keys;
    } kEntries[] = {
        {"byte_full", PAL_IMM8, 0, "2559"},
        {"byte_minus", PAL_IMM8, 0, "5-"},
        {"byte_minus_then_3", PAL_IMM8, 0, "5-3"},
        {"word_over", PAL_IMM16, 0, "65536"},
        {"dword_minus", PAL_IMM32, 0, "2147483648-"},
        {"dword_top", PAL_IMM32, 0, "4294967295"},
        {"dword_eleven_digits", PAL_IMM32, 0, "12345678901"},
        {"letters_only", PAL_IMM8, 42, "x"},
        {"minus_minus", PAL_IMM8, 0, "7--"},
        {"word_low", PAL_IMM16, 0, "40000-"},
    };
    // Steps of 5 keep the blocks apart, since the widest immediate here takes four cells.
    double address = 0;
    for (const auto& entry : kEntries) {
        Value block = PlaceBlock(Palette(entry.palette), address);
        address += 5;
        // The starting number shows in "letters_only": an entry without digits has to leave the 42
        // alone.
        qwl::Set(block, game::row_decimal_data, Value(entry.start));
        Type(block, entry.keys);
        Fact(out, entry.key, Number(block));
    }

    // Enter closes in its own frame and keeps the number shown.
    Value block = PlaceBlock(Palette(PAL_IMM8), 20);
    Type(block, "7");
    // The longer entry arrives together with Enter. The number stays 7 while the entry reads 78,
    // so the closing frame takes no digits.
    IO_SetKeyboardString("78");
    s_in.enter = true;
    DrawImm(block);
    s_in = {};
    Fact(out, "enter", Number(block));
    // Reopened: an empty entry, and the first digit replaces the magnitude.
    qwl::Set(block, game::row_decimal_data, Value(-5.0));
    // The block's cell becomes (3000, 600)-(3200, 800), so the click at (3100, 700) hits its
    // middle.
    PutAt(block, 3000, 600);
    // Opening empties the entry but recomputes nothing: the number is the -5 just set, while the
    // bytes and the texts still show the earlier 7.
    Click(block, 3100, 700, true);
    Fact(out, "reopened", Number(block));
    // The sign survives the reopening and only the magnitude is replaced, so a typed 9 turns -5
    // into -9, byte F7.
    Type(block, "9");
    Fact(out, "reopened_typed", Number(block));
    Events();
}

TEST(ImmediateEditor, TypedDigitsSignAndWidthReachTheBlocksNumberAndBytes)
{
    const game_run::Run run = RunEditor(EntryScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    // Checked before the facts, because a script error would make the later ones missing or
    // misleading.
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    // In a byte, "2559" fills three places with 255 and the 9 replaces the last, giving 259,
    // clamped to 255. In a word, 40000 with a minus is clamped to -32767, which is 8001 in
    // hexadecimal and stored low byte first as 01 80.
    const struct {
        const char* key;
        const char* expected;
    } kFacts[] = {
        // A digit typed into a full entry takes the last digit's place; the number is clamped.
        {"byte_full", "255 [FF] 255 255 true [259]"},
        {"byte_minus", "-5 [FB] -5 -5 true [5]"},
        {"byte_minus_then_3", "-53 [CB] -53 -53 true [53]"},
        {"word_over", "65535 [FF FF] 65535 65535 true [65536]"},
        {"dword_minus", "-2147483647 [01 00 00 80] -2147483647 -2147483647 true [2147483648]"},
        {"dword_top", "4294967295 [FF FF FF FF] 4294967295 4294967295 true [4294967295]"},
        {"dword_eleven_digits", "1234567891 [D3 02 96 49] 1234567891 1234567891 true [1234567891]"},
        // No digits: the conversion's error is dropped and the number stays.
        {"letters_only", "42 [2A] 42 42 true []"},
        {"minus_minus", "7 [07] 7 7 true [7]"},
        {"word_low", "-32767 [01 80] -32767 -32767 true [40000]"},
        {"enter", "7 [07] 7 7 false [78]"},
        {"reopened", "-5 [07] 7 7 true []"},
        {"reopened_typed", "-9 [F7] -9 -9 true [9]"},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
}

// --- clicks on blocks ----------------------------------------------------------

// A recorded block for a macro: a palette entry given its offset.
Value MacroEntry(int32_t palette, double offset)
{
    // In a macro's record ram_position is an offset from the macro block, not an address: 1 in the
    // block at 30 means cell 31.
    Value entry = Palette(palette);
    qwl::Set(entry, game::row_ram_position, Value(offset));
    qwl::Set(entry, game::row_is_modrm, Value(false));
    return entry;
}

Value MacroBlock(double address)
{
    Value block = PlaceBlock(Palette(PAL_HLT), address);
    qwl::Set(block, game::row_instruction_name, Value("MAC"));
    // Set after placing, so the second cell stays empty in memory. That is why cell 31 reads 0
    // until the macro expands.
    qwl::Set(block, game::row_occupancy, Value(2.0));
    // The offsets 0 and 1 fill the two cells of the occupancy: at 30 the press yields HLT there
    // and MOV at 31.
    Value entries[] = {MacroEntry(PAL_HLT, 0), MacroEntry(PAL_MOV_TO_EAX, 1)};
    qwl::Set(block, game::row_macrodata, game::editor::NewArray(nullptr, nullptr, entries, 2));
    return block;
}

std::string CellName(double address)
{
    const Value cell = Cell(address);
    // An empty cell holds a plain number, which has no instruction_name to read, so the kind is
    // tested first.
    return RValue_Kind(cell.get()) == VALUE_REAL ? Text(cell) : Read(cell, game::row_instruction_name);
}

void ClickScenarios(std::FILE* out)
{
    ScriptInput();
    Value pane = Pane();
    // With 27 cells from 10 on, the page test accepts 10 to 37, both included.
    qwl::Set(pane, game::row_first_address, Value(10.0));
    qwl::Set(pane, game::row_cellcount, Value(27.0));

    // An immediate opens on the press and on the release, with an empty entry.
    Value imm = PlaceBlock(Palette(PAL_IMM8), 20);
    qwl::Set(imm, game::row_show_imm_editor, Value(false));
    PutAt(imm, 3000, 600);
    std::string opened;
    for (const bool press : {true, false}) {
        // Closed again before each pass; otherwise the release would find the editor already
        // opened by the press and prove nothing.
        qwl::Set(imm, game::row_show_imm_editor, Value(false));
        // A leftover entry of 12 is put in, so the empty brackets in the result show that opening
        // cleared it.
        IO_SetKeyboardString("12");
        // The point is 200 right of and below the block's corner, the last one that still belongs
        // to the cell.
        Click(imm, 3200, 800, press);  // the cell's far corner counts
        opened += Read(imm, game::row_show_imm_editor) + "[" + Typed() + "] ";
    }
    Fact(out, "imm_opens", opened);

    // The page test includes both ends; other tabs ignore clicks.
    std::string page;
    for (const double address : {9.0, 10.0, 37.0, 38.0}) {
        // Only the field changes, the block stays in its cell and on its place. The four addresses
        // lie just outside and exactly on both ends of the page.
        qwl::Set(imm, game::row_ram_position, Value(address));
        qwl::Set(imm, game::row_show_imm_editor, Value(false));
        Click(imm, 3100, 700, true);
        page += Read(imm, game::row_show_imm_editor) + " ";
    }
    Fact(out, "page", page);
    // Back to the real address, which is on the page, so that the following results depend on the
    // tab alone.
    qwl::Set(imm, game::row_ram_position, Value(20.0));
    // Any tab but 0 hides the page. A closed editor must then stay closed, and an open one must
    // not react to a press on its panel.
    qwl::SetGlobal(game::row_rightpane, Value(1.0));
    qwl::Set(imm, game::row_show_imm_editor, Value(false));
    Click(imm, 3100, 700, true);
    std::string tabs = Read(imm, game::row_show_imm_editor);
    qwl::Set(imm, game::row_show_imm_editor, Value(true));
    Click(imm, 3100, 900, true);  // on the open panel
    tabs += " " + Read(imm, game::row_show_imm_editor);
    Fact(out, "other_tab", tabs);
    // Blocks answer clicks only on tab 0, so it is restored before the closing and macro cases.
    qwl::SetGlobal(game::row_rightpane, Value(0.0));

    // Closing: a press outside the panel, the button and the chooser area.
    std::string closing;
    for (const auto& point :
         {std::pair{3100.0, 900.0}, {3500.0, 1300.0}, {3900.0, 1300.0}, {2990.0, 700.0}, {3100.0, 700.0}}) {
        // Opened afresh for every point, as a point that closes it would otherwise decide the
        // results after it.
        qwl::Set(imm, game::row_show_imm_editor, Value(true));
        Click(imm, point.first, point.second, true);
        closing += Read(imm, game::row_show_imm_editor) + " ";
    }
    Fact(out, "closing", closing);

    // A macro block expands on the press only.
    Value macro = MacroBlock(30);
    PutAt(macro, 2000, 600);
    // The release comes first on purpose: a macro that expanded on it would already be gone when
    // the press is tested.
    Click(macro, 2100, 700, false);
    Fact(out, "macro_release", CellName(30) + " " + CellName(31));
    Click(macro, 2100, 700, true);
    // Expansion replaces the macro block by its entries, so the cells are named again and the old
    // instance must no longer exist.
    Fact(out, "macro_press", CellName(30) + " " + CellName(31) + " " + (Exists(macro) ? "kept" : "gone"));
    Events();
}

TEST(BlockClicks, ImmediatesOpenOnTheShownPageMacrosExpandOnThePress)
{
    const game_run::Run run = RunEditor(ClickScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("imm_opens"), "true[] true[] ");
    EXPECT_EQ(run.Fact("page"), "false true true false ");
    EXPECT_EQ(run.Fact("other_tab"), "false true");
    // Inside the panel, in the chooser area below it, right of both, beside
    // the block, and on the block's own cell (closed and opened again).
    EXPECT_EQ(run.Fact("closing"), "true true false false true ");
    EXPECT_EQ(run.Fact("macro_release"), "MAC 0");
    EXPECT_EQ(run.Fact("macro_press"), "HLT MOV gone");
}

}  // namespace block_editors_test

namespace block_editors_test {

// --- readings of the value box -------------------------------------------------

std::string Hex(uint32_t colour)
{
    char text[16];
    // Six digits with leading zeros, blue first and red last: pure red prints as 0000FF and pure
    // blue as FF0000.
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

// One frame of the editor with the mouse at (mx, my): what it drew into the
// value box (fills as "x1-x2:colour@alpha", texts as themselves).
std::string ValueBox(const Value& block, double mx = -1000, double my = -1000, bool press = false)
{
    // Positions are reported relative to the block, so the expected texts hold wherever PutAt
    // placed it.
    const double x = RValue_AsReal(qwl::Get(block, game::row_x).get());
    const double y = RValue_AsReal(qwl::Get(block, game::row_y).get());
    // Recording covers this one Draw event, so nothing of the room or of other blocks gets into
    // the result.
    DrawRecord_Start();
    s_in = {};
    s_in.x = mx;
    s_in.y = my;
    s_in.pressed = press;
    DrawImm(block);
    s_in = {};
    DrawRecord_Stop();
    std::string box;
    for (const DrawRecord& r : DrawRecord_List()) {
        // A fill belongs to the value box if its top is 116 below the panel's, which starts 200
        // under the block: 600 + 200 + 116 = 916 for a block at y 600. The sum is cast because the
        // record is compared as floats.
        if (r.kind == DRAW_RECORD_RECTANGLE && !r.outline && r.p[1] == static_cast<float>(y + 200 + 116)) {
            char alpha[16];
            std::snprintf(alpha, sizeof alpha, "%.2f", r.alpha);
            box += std::to_string(static_cast<int>(r.p[0] - x)) + "-" + std::to_string(static_cast<int>(r.p[2] - x)) +
                   ":" + Hex(r.colour[0]) + "@" + alpha + " ";
        }
        // The box's text is recognised by its exact position, 36 right and 118 below the panel's
        // corner; the editor's other texts are left out.
        if (r.kind == DRAW_RECORD_TEXT && r.p[0] == static_cast<float>(x + 36) &&
            r.p[1] == static_cast<float>(y + 200 + 118))
            box += "[" + r.text + "] ";
    }
    return box;
}

// The texts of the chooser's list drawn in that frame.
std::string ListRows(const Value& block)
{
    // Draws nothing itself but reads the records of the last ValueBox call, so it has to follow
    // that call directly. Rows are told by their x, 40 right of the block.
    const double x = RValue_AsReal(qwl::Get(block, game::row_x).get());
    std::string rows;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT && r.p[0] == static_cast<float>(x + 40)) rows += r.text + "|";
    return rows;
}

Value Showing(int32_t palette, double address, const char* opcode, double mode)
{
    Value block = PlaceBlock(Palette(palette), address);
    PutAt(block, 1000, 600);
    // The bytes are set as text without going through the entry, so a case can hold fewer bytes
    // than the block's width, as "dword_short" does.
    qwl::Set(block, game::row_opcode, Value(opcode));
    qwl::Set(block, game::row_helper_mode, Value(mode));
    return block;
}

void ReadingScenarios(std::FILE* out)
{
    ScriptInput();
    const struct {
        const char* key;
        int32_t palette;
        const char* opcode;
        double mode;
    } kReadings[] = {
        {"byte_hex", PAL_IMM8, "FF", 0},
        {"byte_ascii_ff", PAL_IMM8, "FF", 1},
        {"byte_ascii_41", PAL_IMM8, "41", 1},
        {"byte_bars_ff", PAL_IMM8, "FF", 2},
        {"byte_bars_00", PAL_IMM8, "00", 2},
        {"byte_port_ff", PAL_IMM8, "FF", 3},
        {"byte_port_00", PAL_IMM8, "00", 3},
        {"word_hex", PAL_IMM16, "34 12", 0},
        {"word_mode1", PAL_IMM16, "34 12", 1},
        {"dword_red", PAL_IMM32, "FF 00 00 FF", 1},
        {"dword_clear", PAL_IMM32, "FF 00 00 00", 1},
        {"dword_short", PAL_IMM32, "FF 80", 1},
    };
    double address = 0;
    for (const auto& reading : kReadings) {
        Value block = Showing(reading.palette, address, reading.opcode, reading.mode);
        address += 5;
        // The mouse stays at its far default, so no list opens and the box shows the chosen
        // reading alone.
        Fact(out, reading.key, ValueBox(block));
    }

    // The chooser: hovering opens the list, a press on a row picks it (shown
    // from the next frame), leaving the button and the area closes it.
    for (const int32_t palette : {PAL_IMM8, PAL_IMM16, PAL_IMM32}) {
        // Starting at 100 keeps these blocks clear of the twelve readings, whose addresses end at
        // 55.
        Value block = Showing(palette, 100 + palette * 5, "41", 0);
        // The point is on the chooser's button, below the panel. Hovering is enough, no press is
        // given, and the rows are drawn in the same frame.
        ValueBox(block, 1100, 1210);
        Fact(out, "rows_" + std::to_string(palette), Read(block, game::row_helper_open) + " " + ListRows(block));
    }
    Value byte = Showing(PAL_IMM8, 200, "41", 0);
    ValueBox(byte, 1100, 1210);
    // The row is hit 985 below the block's top. The box is drawn before the pick takes effect, so
    // this frame still shows [41] while helper_mode already reads 2.
    const std::string picked = ValueBox(byte, 1100, 600 + 940 + 45, true);
    Fact(out, "picked", picked + Read(byte, game::row_helper_mode) + " " + Read(byte, game::row_show_imm_editor));
    // This mouse position is still inside the open list's area. Byte 41 is 65, and 65 / 255 gives
    // the alpha of 0.25 that the four bars now show.
    Fact(out, "next_frame", ValueBox(byte, 1100, 1500));
    // At 700 right of the block's corner the mouse is off both the button and the list, which
    // closes the list without a press.
    ValueBox(byte, 1700, 1500);
    Fact(out, "left_area", Read(byte, game::row_helper_open));
    Events();
}

TEST(ImmediateReadings, TheValueBoxShowsTheBytesInTheChosenReading)
{
    const game_run::Run run = RunEditor(ReadingScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    // The grey background is expected in every reading. The colour readings put a black fill over
    // it, so that a low alpha shows as dark.
    const std::string back = "32-600:404040@1.00 ";
    const std::string black = "32-600:000000@1.00 ";
    // The four bars share the box evenly: 568 wide from 32 to 600, so 142 each. In "dword_short"
    // the bytes FF 80 give red and green, and the missing blue and alpha count as 0.
    const struct {
        const char* key;
        std::string expected;
    } kFacts[] = {
        {"byte_hex", back + "[FF] "},
        {"byte_ascii_ff", back + "[DEL] "},
        {"byte_ascii_41", back + "[A] "},
        {"byte_bars_ff",
         back + black + "32-174:0000FF@1.00 174-316:00FF00@1.00 316-458:FF0000@1.00 458-600:FFFFFF@1.00 "},
        {"byte_bars_00",
         back + black + "32-174:0000FF@0.00 174-316:00FF00@0.00 316-458:FF0000@0.00 458-600:FFFFFF@0.00 "},
        {"byte_port_ff", back + "[No Device] "},
        {"byte_port_00", back + "[KB_Last_Char_ASCII] "},
        {"word_hex", back + "[34 12] "},
        {"word_mode1", back},
        // The lowest byte is red, the highest alpha.
        {"dword_red", back + black + "32-600:0000FF@1.00 "},
        {"dword_clear", back + black + "32-600:0000FF@0.00 "},
        {"dword_short", back + black + "32-600:0080FF@0.00 "},
    };
    for (const auto& fact : kFacts) EXPECT_EQ(run.Fact(fact.key), fact.expected) << fact.key;
    // The number in the key is the palette index. The list depends on the width: colours need four
    // bytes, while characters, brightness and ports are offered for a single byte.
    EXPECT_EQ(run.Fact("rows_0"), "true Little Endian Hex|ASCII Character|Pixel Brightness|Input Device Port|");
    EXPECT_EQ(run.Fact("rows_1"), "true Little Endian Hex|");
    EXPECT_EQ(run.Fact("rows_2"), "true Little Endian Hex|RGBA Color|");
    EXPECT_EQ(run.Fact("picked"), back + "[41] 2 true");
    EXPECT_EQ(run.Fact("next_frame"), back + black +
                                          "32-174:0000FF@0.25 174-316:00FF00@0.25 316-458:FF0000@0.25 "
                                          "458-600:FFFFFF@0.25 ");
    EXPECT_EQ(run.Fact("left_area"), "false");
}

}  // namespace block_editors_test

namespace block_editors_test {

// --- the ModR/M editor ---------------------------------------------------------

std::string Operand(const Value& operand)
{
    // An operand is either plain text, such as a bracketed address, or a register whose name is in
    // its title. Both are brought to one form for the comparison.
    return RValue_Kind(operand.get()) == VALUE_STRING ? Text(operand) : Read(operand, game::row_title);
}

std::string Fields(const Value& byte)
{
    // Mode, source and destination numbers come first, then the two operands they select, then
    // whether the panel is open. A number that changed without its operand shows up as a mismatch.
    return Read(byte, game::row_mode) + " " + Read(byte, game::row_modrm_source) + " " +
           Read(byte, game::row_modrm_dest) + " " + Operand(qwl::Get(byte, game::row_src)) + " " +
           Operand(qwl::Get(byte, game::row_dest)) + " " + Read(byte, game::row_show_editor);
}

// The texts of one frame of the editor, the mouse away and no press.
std::string Texts(const Value& byte)
{
    DrawRecord_Start();
    // With the mouse away and nothing pressed, reading the texts cannot itself press a button or
    // close the panel.
    s_in = {};
    DrawModrm(byte);
    DrawRecord_Stop();
    std::string texts;
    for (const DrawRecord& r : DrawRecord_List())
        if (r.kind == DRAW_RECORD_TEXT) texts += r.text + "|";
    return texts;
}

// The block at (3000, 600): its panel spans (3000, 832)-(3800, 1232).
constexpr double kSourceMinus[] = {3575, 1025}, kSourcePlus[] = {3645, 1025};
// The two rows are 100 apart, source above destination, and share the x of their minus and plus
// buttons.
constexpr double kDestMinus[] = {3575, 1125}, kDestPlus[] = {3645, 1125};
constexpr double kChangeMode[] = {3600, 1190};

void Press(const Value& byte, const double* point) { Click(byte, point[0], point[1], true, DrawModrm); }

bool OverFlagAfterFrame(const Value& byte, double x, double y)
{
    // Cleared first, so a true afterwards can only come from this frame.
    qwl::SetGlobal(game::row_mouse_is_over_modrm, Value(false));
    s_in = {};
    s_in.x = x;
    s_in.y = y;
    DrawModrm(byte);
    s_in = {};
    return RValue_ToBool(qwl::Global(game::row_mouse_is_over_modrm).get());
}

void ModrmScenarios(std::FILE* out)
{
    ScriptInput();
    Value pane = Pane();
    qwl::Set(pane, game::row_first_address, Value(40.0));
    qwl::Set(pane, game::row_cellcount, Value(27.0));
    // Placing the instruction at 50 also puts its ModR/M block into the next cell, where the test
    // picks it up.
    PlaceBlock(Palette(PAL_MOV), 50);
    Value byte = Cell(51);
    PutAt(byte, 3000, 600);
    Fact(out, "start", Fields(byte) + " " + Texts(byte));

    // The register fields run from 0 to 7 and wrap: one less than 0 is 7, EDI, and the plus that
    // follows leads back to 0, EAX.
    Press(byte, kSourceMinus);
    Fact(out, "source_minus", Fields(byte) + " " + Texts(byte));
    Press(byte, kSourcePlus);
    Fact(out, "source_plus", Fields(byte));
    // Written directly to reach the upper end at once; the press then has to wrap from 7 to 0 and
    // refresh the operand.
    qwl::Set(byte, game::row_modrm_dest, Value(7.0));
    Press(byte, kDestPlus);
    Fact(out, "dest_plus", Fields(byte));
    Press(byte, kDestMinus);
    Fact(out, "dest_minus", Fields(byte));
    // Brings the destination back to 0, the value the cycle below expects throughout.
    Press(byte, kDestPlus);

    // Four presses on "Change Mode": 0, 1, 2, then 3 again; modes 1 and 2
    // show no rows and their buttons do nothing.
    std::string cycle;
    for (int32_t i = 0; i < 4; ++i) {
        Press(byte, kChangeMode);
        // The press on the minus tests whether the row is live: it takes the source from 0 to 7 in
        // mode 0, does nothing in modes 1 and 2, and takes it to 6 in mode 3.
        Press(byte, kSourceMinus);
        cycle += Fields(byte) + " / " + Texts(byte) + " // ";
    }
    Fact(out, "cycle", cycle);

    std::string special;
    // Destinations 4 and 5 are special in mode 0, where they stand for a SIB byte and a bare
    // displacement. In mode 3 they are the plain registers ESP and EBP.
    for (const double mode : {0.0, 3.0}) {
        for (const double dest : {4.0, 5.0}) {
            qwl::Set(byte, game::row_mode, Value(mode));
            qwl::Set(byte, game::row_modrm_dest, Value(dest));
            // The fields were set past the buttons, so the block's own update has to run before
            // its operand matches them.
            Value method = qwl::Get(byte, game::row_update_mode);
            qwl::CallMethod(nullptr, nullptr, *method.get());
            const std::string texts = Texts(byte);
            // The text must contain "Dest/RM: ", as substr throws when find reports no match.
            // Modes 0 and 3 both draw that row.
            special += texts.substr(texts.find("Dest/RM: ")) + " ";
        }
    }
    Fact(out, "special", special);

    // Opening and closing.
    std::string presses;
    // Each click starts from the state the one before it left, so the order counts: two that keep
    // the panel open, one that closes it, then attempts to open it again.
    Click(byte, 3100, 1000, true, DrawModrm);  // inside, on no button
    presses += Read(byte, game::row_show_editor) + " ";
    Click(byte, 3100, 700, true, DrawModrm);  // the block's own square
    presses += Read(byte, game::row_show_editor) + " ";
    Click(byte, 3900, 700, true, DrawModrm);  // outside
    presses += Read(byte, game::row_show_editor) + " ";
    Click(byte, 3100, 700, false, DrawModrm);  // a release opens nothing
    presses += Read(byte, game::row_show_editor) + " ";
    // The page now begins just above the block's address 51, so a press on its square must not
    // open the panel.
    qwl::Set(pane, game::row_first_address, Value(52.0));
    Click(byte, 3100, 700, true, DrawModrm);  // below the shown page
    presses += Read(byte, game::row_show_editor) + " ";
    qwl::Set(pane, game::row_first_address, Value(24.0));
    Click(byte, 3100, 700, true, DrawModrm);  // 51 = 24 + 27, the page's last address
    presses += Read(byte, game::row_show_editor);
    Fact(out, "presses", presses);

    // mouse_is_over_modrm: inside the open panel, edges included.
    std::string over;
    // Two opposite corners and an inner point count as inside; one unit past the right edge and
    // one above the top do not.
    const std::pair<double, double> kEdges[] = {{3000, 832}, {3800, 1232}, {3400, 1000}, {3801, 1000}, {3400, 831}};
    for (const auto& point : kEdges) over += OverFlagAfterFrame(byte, point.first, point.second) ? "1" : "0";
    // The same inner point is tried with the panel closed, where the flag has to stay down.
    qwl::Set(byte, game::row_show_editor, Value(false));
    over += OverFlagAfterFrame(byte, 3400, 1000) ? " 1" : " 0";
    Fact(out, "over", over);

    // A block the editor took to mode 1 comes back from its fields with both lists.
    qwl::Set(byte, game::row_show_editor, Value(true));
    qwl::Set(byte, game::row_mode, Value(3.0));
    // From mode 3 the press leads to mode 0, whose rows accept the two steps of the destination
    // from 5 to 7; the next press leads to mode 1, which has no rows. The order therefore matters.
    Press(byte, kChangeMode);
    Press(byte, kDestPlus);
    Press(byte, kDestPlus);
    Press(byte, kChangeMode);
    Value record;
    RValue_SetNewStruct(record.get());
    // Only the three numbers are carried over. The operands ESI and [EDI] must be worked out again
    // by the new instance.
    for (const OVCVarRow* row : {&game::row_mode, &game::row_modrm_source, &game::row_modrm_dest})
        qwl::Set(record, *row, qwl::Get(byte, *row));
    Value x(0.0), y(0.0), depth(0.0), object(static_cast<double>(game::OBJ_MOD_RM_BYTE_BLOCK)), reloaded;
    // The record is the last argument, whose fields the runner gives to the new instance, so it
    // starts with this mode and these registers.
    qwl::CallBuiltin(nullptr, nullptr, reloaded.get(), game::ref_instance_create_depth, x, y, depth, object, record);
    PutAt(reloaded, 3000, 600);
    // The list of destination choices is read as well, since mode 1 draws no row that would show
    // whether it was built.
    Fact(out, "reloaded", Fields(reloaded) + " " + Read(reloaded, game::row_rm_options) + " " + Texts(reloaded));
    Events();
}

TEST(ModrmEditor, ButtonsWrapTheFieldsModesCycleAndThePanelRaisesTheFlag)
{
    const game_run::Run run = RunEditor(ModrmScenarios);
    ASSERT_EQ(run.status, 0) << run.output;
    ASSERT_EQ(run.Fact("error"), "(none)") << run.output;
    EXPECT_EQ(run.Fact("start"),
              "3 0 0 EAX EAX true ModR/M|Register Addressing Mode|Src/REG: EAX|Dest/RM: EAX|-|+|-|+|"
              "Change Mode|");
    EXPECT_EQ(run.Fact("source_minus"),
              "3 7 0 EDI EAX true ModR/M|Register Addressing Mode|Src/REG: EDI|"
              "Dest/RM: EAX|-|+|-|+|Change Mode|");
    EXPECT_EQ(run.Fact("source_plus"), "3 0 0 EAX EAX true");
    EXPECT_EQ(run.Fact("dest_plus"), "3 0 0 EAX EAX true");
    EXPECT_EQ(run.Fact("dest_minus"), "3 0 7 EAX EDI true");
    // Each part ends in the state after both presses. The register number 0 stays, but its operand
    // turns from EAX to [EAX] outside mode 3, where it is an address and not a register.
    EXPECT_EQ(
        run.Fact("cycle"),
        "0 7 0 EDI [EAX] true / ModR/M|Register-Indirect Mode|Src/REG: EDI|Dest/RM: [EAX]|-|+|-|+|Change Mode| // "
        "1 7 0 EDI [EAX] true / ModR/M|Change Mode| // "
        "2 7 0 EDI [EAX] true / ModR/M|Change Mode| // "
        "3 6 0 ESI EAX true / ModR/M|Register Addressing Mode|Src/REG: ESI|Dest/RM: EAX|-|+|-|+|Change Mode| // ");
    EXPECT_EQ(run.Fact("special"),
              "Dest/RM: Use SIB|-|+|-|+|Change Mode| Dest/RM: disp32|-|+|-|+|Change Mode| "
              "Dest/RM: ESP|-|+|-|+|Change Mode| Dest/RM: EBP|-|+|-|+|Change Mode| ");
    // In order: inside the panel, the block's square, outside, a release, a page starting at 52,
    // and a page ending at 51.
    EXPECT_EQ(run.Fact("presses"), "true true false false false true");
    EXPECT_EQ(run.Fact("over"), "11100 0");
    EXPECT_EQ(run.Fact("reloaded"), "1 6 7 ESI [EDI] true array8 ModR/M|Change Mode|");
}

}  // namespace block_editors_test
