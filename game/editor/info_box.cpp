// The two read-only panels of the pane: the information box of a palette
// entry (its name, opcode and purpose, and the two operands of a
// two-operand instruction), closed by its round button; and the inspection
// of the selected memory cell, left of the pane: its address in hexadecimal
// and the block occupying it, or "Empty" and "NOP". A press outside the
// grid area ends the inspection, on any tab.
#include <algorithm>
#include <cmath>

#include "game/editor/code_pane_sections.h"
#include "game/editor/pane_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "game/names/script_rows.h"

namespace game::pane {

namespace {

Value PaneText(int32_t index) { return editor::Text(STRINGS_BLOCKS_FRAME, index); }

// string(format, arguments...): the runner fills the {n} places.
template <typename... Args>
Value Format(PaneFrame& f, int32_t format, Args... args)
{
    Value text = PaneText(format), result;
    [&](auto&&... values) { qwl::CallBuiltin(f.self, f.other, result.get(), ref_string, text, values...); }(
        Value(args)...);
    return result;
}

Value Concat(PaneFrame& f, Value a, Value b)
{
    Value result;
    qwl::CallBuiltin(f.self, f.other, result.get(), ref_string_concat, a, b);
    return result;
}

Value Element(const Value& array, int32_t index) { return Value(*RefArray_Element(array.get()->arr, index)); }

struct BoxPlace {
    double x, y, w, h;
    double CloseX() const { return x + 0.95 * w; }
    double CloseY() const { return y + 0.1 * h; }
};
constexpr double kCloseRadius = 32;

// The box moves with the palette's scroll position as the cards do.
BoxPlace Place(PaneFrame& f)
{
    CInstance* self = f.self;
    Value list = OwnValue(self, row_blocks), size;
    qwl::CallBuiltin(self, f.other, size.get(), ref_ds_list_size, list);
    const double x = f.delimiterX + 156;
    const double w = 5250 - (5250 - f.delimiterX) / 10 - x, h = 600;
    const double y = std::clamp(150 + 256 * Own(self, row_info_box_block_number) -
                                    288 * Own(self, row_scrollbar_progress_2) * editor::Number(size),
                                100.0, 5000.0);
    return {x, y, w, h};
}

}  // namespace

bool InfoBox_OverClose(PaneFrame& f)
{
    if (!editor::Truth(OwnValue(f.self, row_info_box_on))) return false;
    const BoxPlace box = Place(f);
    return InCircle(f.self, f.other, f.mx, f.my, box.CloseX(), box.CloseY(), kCloseRadius);
}

void InfoBox_Draw(PaneFrame& f)
{
    CInstance* self = f.self;
    if (!editor::Truth(OwnValue(self, row_info_box_on))) return;
    const Colours& c = f.colours;
    const BoxPlace box = Place(f);
    const double x = box.x, y = box.y, w = box.w, h = box.h;
    editor::SetColour(c.dark3);
    editor::RoundRectangle(self, f.other, x, y, x + w, y + h);
    const double cx = box.CloseX(), cy = box.CloseY();
    const bool over = InCircle(self, f.other, f.mx, f.my, cx, cy, kCloseRadius);
    editor::SetColour(over ? c.light : c.dark3);
    CircleShape(cx, cy, kCloseRadius, false);
    Sprite(self, f.other, SPR_CLOSE_MARK, 0, cx, cy);
    if (over && f.leftPressed) Put(self, row_info_box_on, Value(false));

    editor::SetColour(c.light);
    SetFont(FNT_TEXT);
    const Value block = OwnValue(self, row_info_box_block);
    Value text = Format(f, str_blocks_frame::Instruction_0_1_2, qwl::Get(block, row_instruction_name),
                        qwl::Get(block, row_opcode), qwl::Get(block, row_purpose));
    const Value args = qwl::Get(block, row_args), types = qwl::Get(block, row_argtypes);
    if (RValue_Kind(args.get()) == VALUE_ARRAY && RefArray_Length(args.get()->arr) == 2 &&
        RValue_Kind(types.get()) == VALUE_ARRAY && RefArray_Length(types.get()->arr) >= 2)
        text = Concat(f, text,
                      Format(f, str_blocks_frame::t0_1_2_3, Element(args, 0), Element(types, 0), Element(args, 1),
                             Element(types, 1)));
    Value tx(x + 64), ty(y + 64), separation(-1.0), wrap(w - 128), ignored;
    qwl::CallBuiltin(self, f.other, ignored.get(), ref_draw_text_ext, tx, ty, text, separation, wrap);
}

void Inspection_Draw(PaneFrame& f)
{
    CInstance* self = f.self;
    const double address = Own(self, row_inspected_address);
    if (address == -1) return;
    editor::SetColour(0);
    editor::Rectangle(f.frameX - 956, 256, f.frameX - 144, 812, false);
    editor::SetColour(f.colours.dark);
    editor::Rectangle(f.frameX - 956, 256, f.frameX - 144, 812, true);
    editor::SetColour(f.colours.light);
    Value hexArgs[] = {Value(address), Value(8.0)};
    const Value digits = editor::CallRow(self, f.other, SCRIPT_DEC_TO_HEX, hexArgs, 2);
    editor::DrawText(self, f.other, f.frameX - 948, 266,
                     Concat(f, PaneText(str_blocks_frame::Inspecting_0x), editor::String(self, f.other, digits)));
    const Value entry = editor::Cell(address);
    if (!editor::IsEmpty(entry))
        editor::DrawText(self, f.other, f.frameX - 948, 348,
                         Format(f, str_blocks_frame::Instruction_0_Opcode_1, qwl::Get(entry, row_longname),
                                qwl::Get(entry, row_opcode)));
    else
        editor::DrawText(self, f.other, f.frameX - 948, 348, PaneText(str_blocks_frame::Empty_NOP));
}

void Pane_ClosingPresses(PaneFrame& f)
{
    if (!f.leftPressed) return;
    if (f.overEdge) Put(f.self, row_resizing, Value(true));
    // The "Code" tab may have moved the edge in this event: the pane as it stands now.
    const double frameX = Own(f.self, row_frame_x);
    const double delimiterX = 5464 - (5464 - frameX) * Own(f.self, row_delimiter_position);
    const double left = frameX + std::floor(0.02 * (delimiterX - frameX));
    if (!editor::InRectangle(f.self, f.other, f.mx, f.my, left, 556, delimiterX - 100, 2800))
        Put(f.self, row_inspected_address, Value(-1.0));
}

}  // namespace game::pane
