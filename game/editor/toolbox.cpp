// The toolbox under the palette: the three immediates and a new label to
// pick up, and the two macro panes of the operating system to open; the
// ghost of what is carried, following the mouse, with the discard bin in the
// bottom-right corner that takes it back on a release; and the presses on
// the tools, the "Code" tab and the display toggles, handled last from the
// hover flags of this frame.
#include <algorithm>

#include "game/editor/code_pane_sections.h"
#include "game/editor/pane_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"

namespace game::pane {

namespace {

constexpr double kWhite = 0xFFFFFF;
constexpr double kBoxTop = 2400;
constexpr double kBoxHeight = 356;

Value BoxText(int32_t index) { return editor::Text(STRINGS_BLOCKS_FRAME, index); }

// One clickable text: the hover flag it drives, its string index, and its place relative to the
// box corner.
struct Tool {
    // A pointer to member lets one loop in Toolbox_Draw fill a different flag of Hovers for each
    // row.
    bool Hovers::*flag;
    int32_t text;
    double dx, dy, width;
};
// Rows sit 54 apart and are tested 52 high, and the columns span 16 to 138 and 216 to 488, so no
// two hit areas overlap and one press picks one tool.
const Tool kTools[] = {
    {&Hovers::imm8, str_blocks_frame::imm8_2, 16, 64, 122},
    {&Hovers::imm16, str_blocks_frame::imm16, 16, 118, 122},
    {&Hovers::imm32, str_blocks_frame::imm32_2, 16, 172, 122},
    {&Hovers::label, str_blocks_frame::label, 16, 226, 122},
    {&Hovers::createMacro, str_blocks_frame::Create_Macro, 216, 64, 272},
    {&Hovers::importMacro, str_blocks_frame::Import_Macro, 216, 118, 272},
};

// The box follows the delimiter but stays between 3800 and 4600: a delimiter at 4250 gives 4376,
// one at 5000 is held at 4600.
double BoxLeft(double delimiterX) { return std::clamp(delimiterX + 126, 3800.0, 4600.0); }

// The bin, drawn and tested for every carried ghost.
void Bin(PaneFrame& f)
{
    // The circle is centred on the room's bottom-right corner (kRoomWidth, kRoomHeight), so the
    // part inside the room is a quarter disc.
    const bool over = InCircle(f.self, f.other, f.mx, f.my, 5464, 3072, 450);
    SpriteExt(f.self, f.other, SPR_DISCARD_BIN, over ? 1 : 0, 5184, 2792, 5, 5, over ? 50 : 45, kWhite,
              over ? 0.9 : 0.5);
    // Both held fields are emptied, whichever ghost called, so nothing is left in hand after a
    // discard.
    if (over && MouseReleased(f.self, f.other, 1)) {
        Put(f.self, row_block_held, Value(editor::kNoInstance));
        Put(f.self, row_label_held, Value(editor::kNoInstance));
        editor::PlaySound(f.self, f.other, editor::SOUND_REMOVED);
    }
}

// Takes the immediate kept in the given variable of self into the hand. Clearing the label as well
// keeps a block and a label from being carried together.
void PickUp(PaneFrame& f, const OVCVarRow& tool)
{
    Put(f.self, row_block_held, OwnValue(f.self, tool));
    Put(f.self, row_label_held, Value(editor::kNoInstance));
    editor::PlaySound(f.self, f.other, editor::SOUND_PICKED_UP);
}

// Makes a fresh label record and holds it. Unlike PickUp it has no ready-made value to take, so it
// constructs one, and the block is cleared for the same one-thing-in-hand rule.
void NewLabel(PaneFrame& f)
{
    Put(f.self, row_block_held, Value(editor::kNoInstance));
    editor::PlaySound(f.self, f.other, editor::SOUND_PICKED_UP);
    const Value constructor(ScriptRow_Id(SCRIPT_LABEL_TOOL_RECORD));
    // Read once, before the record is built: with the counter at 4 the record gets 4 and the
    // counter then becomes 5, so the next label gets another number.
    const double number = Own(f.self, row_labelnum);
    Value record = qwl::New(f.self, f.other, ref_NewQWLObject, *constructor.get(), Value(255.0), Value(0.0),
                            BoxText(str_blocks_frame::empty_2), Value(number));
    Put(f.self, row_label_held, record);
    Put(f.self, row_labelnum, Value(number + 1));
}

Value OperatingSystem() { return qwl::Target(static_cast<double>(OBJ_V_OPERATING_SYSTEM)); }

// with (v_operating_system) update_macros()
void UpdateMacros(PaneFrame& f)
{
    const Value os = OperatingSystem();
    // Local copies serve the loop, so the frame's own self and other stay as they were for the
    // caller.
    CInstance* scope = f.self;
    CInstance* scopeOther = f.other;
    qwl::WithLoop with(scope, scopeOther, *os.get());
    // Runs is asked before the first pass, so with no operating system instance the body is
    // skipped altogether.
    if (with.Runs()) do {
            Value method(*qwl::Member(scope, row_update_macros));
            // An instance whose update_macros member does not hold an object is passed over
            // instead of being called.
            if (RValue_Kind(method.get()) == VALUE_OBJECT) qwl::CallMethod(scope, scopeOther, *method.get());
        } while (with.Next());
}

}  // namespace

// Draws the box and its texts, and records which tool the mouse is over. It has to run before
// Toolbox_Presses in a frame, because that function reads the flags written here and does no hit
// test of its own.
void Toolbox_Draw(PaneFrame& f)
{
    const Colours& c = f.colours;
    editor::SetAlpha(1);
    SetFont(FNT_TEXT);
    const double tx = BoxLeft(f.delimiterX), ty = kBoxTop;
    // The right edge moves a tenth as far as the delimiter: 5250 gives 5280, and 4250 gives 5180.
    const double right = 5280 - (5250 - f.delimiterX) / 10;
    const double bx2 = right, by2 = ty + kBoxHeight;
    // Published as a global, so code without this PaneFrame can tell that the mouse is on the box.
    qwl::SetGlobal(row_mouse_over_toolbox, Value(editor::InRectangle(f.self, f.other, f.mx, f.my, tx, ty, bx2, by2)));
    Value corners[] = {Value(tx), Value(ty), Value(bx2), Value(by2)};
    editor::CallRow(f.self, f.other, SCRIPT_DROP_SHADOW, corners, 4);
    editor::SetColour(c.dark3);
    editor::Rectangle(tx, ty, bx2, by2, false);
    editor::SetColour(c.light);
    editor::Rectangle(tx, ty, bx2, by2, true);
    // The four-colour gradient is laid thinly over the solid fill, then alpha goes back to 1 so
    // the texts come out opaque.
    editor::SetAlpha(0.2);
    editor::RectangleColours(f.self, f.other, tx, ty, bx2, by2, c.light, c.dark, c.dark2, c.dark2);
    editor::SetAlpha(1);
    editor::SetColour(kWhite);
    editor::DrawText(f.self, f.other, tx + 16, ty + 8, BoxText(str_blocks_frame::Tools));
    editor::SetColour(c.dark);
    editor::LineWidth(f.self, f.other, tx + 16, ty + 54, tx + 167, ty + 54, 3);
    for (const Tool& tool : kTools) {
        const bool over = editor::InRectangle(f.self, f.other, f.mx, f.my, tx + tool.dx, ty + tool.dy,
                                              tx + tool.dx + tool.width, ty + tool.dy + 52);
        // The flag is written on a miss too, which clears a hover left from before. The dot binds
        // tighter than .*, so tool.flag is taken first and then applied to f.hovers.
        f.hovers.*tool.flag = over;
        editor::SetColour(over ? kWhite : c.light);
        editor::DrawText(f.self, f.other, tx + tool.dx, ty + tool.dy, BoxText(tool.text));
    }
}

// Draws the ghost of the held block or label at the mouse and gives the bin its chance to take it.
// The label field is read after the block's turn, so it already reflects a discard made there.
void Toolbox_Carried(PaneFrame& f)
{
    const Value held = OwnValue(f.self, row_block_held);
    if (!IsNone(held)) {
        const double width = Field(held, row_instruction_width);
        // The ghost grows with the instruction: a width of 3 puts the right edge 296 past the
        // mouse, 424 from the left edge.
        const double x1 = f.mx - 128, y1 = f.my - 96, x2 = f.mx + 200 + 32 * width, y2 = f.my + 96;
        editor::SetAlpha(0.5);
        editor::SetColour(Field(held, row_main_color));
        editor::Rectangle(x1, y1, x2, y2, false);
        editor::SetAlpha(0.7);
        SetFont(FNT_BLOCKS);
        editor::SetColour(0);
        const Value name = qwl::Get(held, row_instruction_name);
        TextTransformed(f.self, f.other, f.mx, f.my - 96, name, 2, 2, 0);
        editor::SetColour(Field(held, row_secondary_color));
        editor::RectangleOutline(f.self, f.other, x1, y1, x2, y2, 6);
        // The same name goes over the black one at alpha 0.7, so some of the black shows through
        // the secondary colour.
        TextTransformed(f.self, f.other, f.mx, f.my - 96, name, 2, 2, 0);
        Bin(f);
    }
    const Value label = OwnValue(f.self, row_label_held);
    if (!IsNone(label)) {
        editor::SetAlpha(0.7);
        SetFont(FNT_BLOCKS);
        editor::SetColour(Field(label, row_color));
        editor::RectangleOutline(f.self, f.other, f.mx - 128, f.my - 96, f.mx + 128, f.my + 96, 6);
        TextTransformed(f.self, f.other, f.mx - 128, f.my - 90, BoxText(str_blocks_frame::Label), 2, 2, 0);
        Bin(f);
    }
    // Drawing state outlives the call; without this reset whatever is drawn next would be
    // translucent too.
    editor::SetAlpha(1);
}

// Acts on a left press from the flags gathered earlier in the frame. The immediates and the label
// change what is held, the macro tools open a pane of the operating system, and the rest change
// this frame's own variables.
void Toolbox_Presses(PaneFrame& f)
{
    if (!f.leftPressed) return;
    const Hovers& h = f.hovers;
    if (h.imm8) PickUp(f, row_superi8);
    if (h.imm16) PickUp(f, row_superi16);
    if (h.imm32) PickUp(f, row_superi32);
    if (h.label) NewLabel(f);
    if (h.createMacro) qwl::Set(OperatingSystem(), row_pane_open, Value(2.0));
    // Takes the frame to its stored minimum x.
    if (f.overCodeTab) Put(f.self, row_frame_x, OwnValue(f.self, row_min_frame_x));
    // The stored value is read as a truth value and its opposite written back as a boolean, so a
    // numeric setting becomes a boolean on the first press.
    if (h.showRegisters) Put(f.self, row_show_pointers, Value(!editor::Truth(OwnValue(f.self, row_show_pointers))));
    if (h.showJumps) Put(f.self, row_show_jumps, Value(!editor::Truth(OwnValue(f.self, row_show_jumps))));
    if (h.importMacro) {
        // The pane number is set before the macros are refreshed, so update_macros already sees
        // pane 3 as open.
        qwl::Set(OperatingSystem(), row_pane_open, Value(3.0));
        UpdateMacros(f);
    }
}

}  // namespace game::pane
