// The top bar's "Open", "Save" and "New" buttons with the program's file name,
// the frame-rate readout, the load warning, the volume slider and, last, the
// heat level of the frame.
#include <cmath>

#include "game/controller/top_bar.h"
#include "game/names/game_strings.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"
#include "game/panels/panel_support.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value_compare_ops.h"
#include "runner/input/input_builtins.h"

namespace game {

namespace {

using namespace panel;

// Scales both the drawn labels and their hit boxes, so the two stay the same size.
constexpr double kButtonScale = 1.5;
constexpr uint32_t kKeyD = 68;
constexpr double kMemoryCells = 1400;

bool Near(double a, double b) { return std::fabs(a - b) <= g_MathEpsilon; }

Value ConText(int32_t index) { return Value(GameString(STRINGS_CON, index)); }

// A button's hit box: its text at scale 1.5 from (x, 32), as tall as "O".
bool OverButton(CInstance* self, CInstance* other, double mx, double my, double x, int32_t text)
{
    // The text is measured without naming a font, so the one `ConGui_TopBar` set must still be
    // current. A width of 80 at x 5000 gives a box from 5000 to 5120.
    const double width = StringWidth(self, other, ConText(text));
    const double height = StringHeight(self, other, ConText(str_con::O));
    return InRectangle(mx, my, x, 32, x + kButtonScale * width, 32 + kButtonScale * height);
}

void SetButtonColour(bool hover) { SetColour(GlobalNumber(hover ? row_intelDark : row_intelDark3)); }

void ButtonText(CInstance* self, CInstance* other, double x, const Value& text)
{
    TextTransformed(self, other, x, 32, text, kButtonScale, kButtonScale, 0);
}

// A button's label in its hover colour (set again: a dialog of the press may have drawn).
void Button(CInstance* self, CInstance* other, double x, int32_t text, bool hover)
{
    SetButtonColour(hover);
    ButtonText(self, other, x, ConText(text));
}

void RoundRect(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    // `outline` false asks for a filled shape.
    Value a(x1), b(y1), c(x2), d(y2), outline(false), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_roundrect, a, b, c, d, outline);
}

// Runs a script row and drops its result. `pointers` has room for two arguments, so `count` must
// not exceed 2; with a count of 0, `args` is never read and may be null.
void CallRow(CInstance* self, CInstance* other, int32_t row, Value* args, int32_t count)
{
    RValue* pointers[2] = {};
    for (int32_t i = 0; i < count; ++i) pointers[i] = args[i].get();
    Value ignored;
    ScriptRow_Routine(row)(self, other, ignored.get(), count, pointers);
}

// Flips the operating system panel's `pane_open` between 0 and 1, then writes the new page number
// to the debug output.
void Open(CInstance* self, CInstance* other)
{
    Value os = ObjectTarget(OBJ_V_OPERATING_SYSTEM);
    const double page = OpenToggled(Number(qwl::Get(os, row_pane_open)));
    qwl::Set(os, row_pane_open, Value(page));
    Value number(page), numberText, line, prefix = ConText(str_con::Switched_Pane), ignored;
    qwl::CallBuiltin(self, other, numberText.get(), ref_string, number);
    qwl::CallBuiltin(self, other, line.get(), ref_string_concat, prefix, numberText);
    qwl::CallBuiltin(self, other, ignored.get(), ref_show_debug_message, line);
}

// Makes the same choice as Ctrl+S in the Step event: an empty name goes to the save-as script, any
// other name is passed to the save script. Keep the two in step.
void Save(CInstance* self, CInstance* other)
{
    Value name(*qwl::Member(self, row_save_as_name));
    if (RValue_Equals(name.get(), &GameString(STRINGS_CON, str_con::empty))) {
        CallRow(self, other, SCRIPT_SAVE_PROGRAM_AS, nullptr, 0);
    } else {
        CallRow(self, other, SCRIPT_SAVE_PROGRAM, &name, 1);
    }
}

bool Agreed(CInstance* self, CInstance* other)
{
    Value question = ConText(str_con::Are_you_sure_you_want), answer;
    qwl::CallBuiltin(self, other, answer.get(), ref_show_question, question);
    return Truth(answer);
}

void FileNameAndFrameRate(CInstance* self, CInstance* other)
{
    SetColour(GlobalNumber(row_intelDark3));
    Value name(*qwl::Member(self, row_save_as_name));
    // With no name yet, nothing is drawn. The extension is joined on for display only;
    // `save_as_name` stays without it.
    if (!RValue_Equals(name.get(), &GameString(STRINGS_CON, str_con::empty))) {
        Value extension = ConText(str_con::cvlp), file;
        qwl::CallBuiltin(self, other, file.get(), ref_string_concat, name, extension);
        ButtonText(self, other, 1300, file);
    }
    // The frame-rate figures show only while D is held.
    if (IO_KeyboardCheck(kKeyD)) {
        SetFont(FNT_TEXT);
        Text(self, other, 850, 15, Value(BuiltinNumber(self, row_fps_real)));
        Text(self, other, 850, 50, Value(BuiltinNumber(self, row_fps)));
    }
}

void LoadWarning(CInstance* self, CInstance* other)
{
    // Blocks are taken off the instance count, so a long program does not raise the warning by
    // itself.
    const double blocks = Number(CallByName(self, other, "instance_number", {ObjectTarget(OBJ_BLOCK)}));
    const double frame = LoadWarningFrame(BuiltinNumber(self, row_instance_count) - blocks);
    // A negative frame means no warning. `alternator`, flipped by the Step event, makes the sprite
    // blink.
    if (frame < 0 || !GlobalTruth(row_alternator)) return;
    SpriteExt(self, other, SPR_LOAD_WARNING, frame, 100, 400, 2, 2, 0, kWhite, 0.8);
}

}  // namespace

// Maps the frame rate to 0 (fast) through 4 (slow). The bounds are tested in rising order, so the
// first match wins: 45 gives 3, and exactly 60 is not below 60 and gives 2.
double HeatLevel(double fpsReal)
{
    const auto below = [fpsReal](double bound) { return fpsReal < bound - g_MathEpsilon; };
    if (below(30)) return 4;
    if (below(60)) return 3;
    if (below(120)) return 2;
    if (below(240)) return 1;
    return 0;
}

// Frame 0 is kept for a volume of zero within tolerance; above that each started quarter adds a
// frame: 0.25 gives 1, 0.3 gives 2, and 1 gives 4.
double SpeakerFrame(double vol) { return Near(vol, 0) ? 0 : std::ceil(4 * vol); }

// Position along the 290-wide track, clamped so the result stays within 0 to 1. With `frameX` 4550
// the track runs from 4160 to 4450, and a mouse at 4305 gives 145 / 290 = 0.5.
double VolumeAt(double mouseX, double frameX)
{
    return (Clamp(mouseX, frameX - 390, frameX - 100) - (frameX - 390)) / 290;
}

// Returns -1 for no warning, otherwise the sprite frame: 250 gives -1, 251 gives 0, 500 gives 1
// and 2000 gives 3. The negated first test also sends NaN to -1.
double LoadWarningFrame(double others)
{
    if (!(others > 250 + g_MathEpsilon)) return -1;
    if (others < 500 - g_MathEpsilon) return 0;
    if (others < 1000 - g_MathEpsilon) return 1;
    if (others < 2000 - g_MathEpsilon) return 2;
    return 3;
}

double OpenToggled(double paneOpen) { return Near(paneOpen, 1) ? 0 : 1; }

// Clearing the name makes the next save ask the save-as script again. The blocks frame gets a new
// array in place of the old one, with as many cells as `kMemoryCells`.
void ConGui_NewProgram(CInstance* self, CInstance* other)
{
    CallByName(self, other, "instance_destroy", {ObjectTarget(OBJ_BLOCK)});
    CallByName(self, other, "instance_destroy", {ObjectTarget(OBJ_LABEL)});
    qwl::StoreMember(self, row_save_as_name, ConText(str_con::empty));
    Value cells(kMemoryCells), grid;
    qwl::CallBuiltin(self, other, grid.get(), ref_array_create, cells);
    qwl::Set(ObjectTarget(OBJ_BLOCKS_FRAME), row_blocks_array, grid);
    // Nothing else: registers, flags, the run and the panels keep their
    // state (the control unit and the queue draw a destroyed block plain).
}

void ConGui_Buttons(CInstance* self, CInstance* other, double mx, double my, bool overTab)
{
    Value left(1.0), pressedValue;
    qwl::CallBuiltin(self, other, pressedValue.get(), ref_mouse_check_button_pressed, left);
    const bool pressed = Truth(pressedValue);

    const bool overOpen = OverButton(self, other, mx, my, 5000, str_con::Open);
    SetButtonColour(overOpen);
    if (pressed && overOpen) Open(self, other);
    Button(self, other, 5000, str_con::Open, overOpen);

    const bool overSave = OverButton(self, other, mx, my, 4600, str_con::Save);
    SetButtonColour(overSave);
    if (pressed && overSave) Save(self, other);
    Button(self, other, 4600, str_con::Save, overSave);

    const bool overNew = OverButton(self, other, mx, my, 4200, str_con::New);
    SetButtonColour(overNew);
    // "New" acts only once the question is agreed to. A press on the "Computer" tab puts the frame
    // at x 4550; the status line of this frame is already drawn with the old position, while the
    // volume slider, drawn later, reads the new one.
    if (pressed) {
        if (overNew && Agreed(self, other)) ConGui_NewProgram(self, other);
        if (overTab) qwl::Set(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x, Value(4550.0));
    }
    Button(self, other, 4200, str_con::New, overNew);

    FileNameAndFrameRate(self, other);
    LoadWarning(self, other);
}

void ConGui_VolumeAndHeat(CInstance* self, CInstance* other, double mx, double my)
{
    const double fx = Number(qwl::Get(ObjectTarget(OBJ_BLOCKS_FRAME), row_frame_x));
    // The hit box reaches 90 units past the track's end at `fx - 100`; a press there is clamped to
    // full volume.
    const bool overVolume = InRectangle(mx, my, fx - 390, 3026, fx - 10, 3052);
    const double alpha = overVolume ? 1 : 0.8;
    const double vol = GlobalNumber(row_vol);
    SpriteExt(self, other, SPR_SPEAKER, SpeakerFrame(vol), fx - 460, 3010, 2, 2, 0, kWhite, alpha);
    SetColour(GlobalNumber(row_intelDark3));
    SetAlpha(alpha);
    RoundRect(self, other, fx - 390, 3026, fx - 100, 3052);
    SetColour(GlobalNumber(overVolume ? row_intelDark : row_intelDark2));
    // The filled part grows with the volume: at 0.5 it ends at `fx - 245`.
    RoundRect(self, other, fx - 390, 3026, fx - 390 + 290 * vol, 3052);

    const Mouse mouse = ReadMouse(self, other);
    // A drag starts only with a press over the slider, but then follows the mouse anywhere until
    // release. The flag is cleared after the volume is stored, so the release position still
    // counts. The slider was drawn from the earlier `vol`, so the change shows in the next frame.
    if (mouse.pressed && overVolume) SetOwn(self, row_sliding_vol_slider, 1);
    if (OwnTruth(self, row_sliding_vol_slider)) qwl::SetGlobal(row_vol, Value(VolumeAt(mx, fx)));
    if (mouse.released) SetOwn(self, row_sliding_vol_slider, 0);

    SetAlpha(1);
    qwl::SetGlobal(row_heatlevel, Value(HeatLevel(BuiltinNumber(self, row_fps_real))));
}

}  // namespace game
