/*
 * Gives the block editors their geometry, drawing and input in plain numbers and truth values. The
 * readers fetch a block's or the pane's variables anew at each call, so nothing is cached here.
 * The drawing helpers wrap their numbers as script values for the runner's built-ins and drop the
 * result. Font and colour are shared drawing state: what a helper sets stays set for whatever is
 * drawn next.
 */
#include <cmath>

#include "game/editor/block_editors.h"
#include "game/editor/editor_draw.h"
#include "game/names/game_assets.h"
#include "game/names/link_rows.h"
#include "runner/draw/text/text_state.h"
#include "runner/script/builtin_variables.h"

namespace game::editor {

namespace {

double BuiltinNumber(CInstance* self, const OVCVarRow& row)
{
    Value value;
    BuiltinVar_Get(self, row.id, ARRAY_INDEX_NO_INDEX, value.get());
    return Number(value);
}

double MemberNumber(CInstance* self, const OVCVarRow& row) { return RValue_AsReal(qwl::Member(self, row)); }

}  // namespace

BlockBox BoxOf(CInstance* block)
{
    // Position comes from the instance's built-in variables, read by id; width and height are
    // ordinary members stored on the block.
    return {BuiltinNumber(block, row_x), BuiltinNumber(block, row_y), MemberNumber(block, row_width),
            MemberNumber(block, row_height)};
}

bool OnShownPage(double address)
{
    const Value pane = CodePane();
    const double first = Number(qwl::Get(pane, row_first_address));
    return first <= address && address <= first + Number(qwl::Get(pane, row_cellcount));
}

void EditorPanel(CInstance* self, CInstance* other, const BlockBox& b)
{
    SetColour(0x808080);
    // The top edge follows the block's height but the bottom edge does not: a block at y 100 and
    // 200 high gets a panel from 332 to 732, and a taller block a shorter panel.
    Rectangle(b.x, b.y + b.h + 32, b.x + 800, b.y + 632, false);
    SetColour(0x404040);
    // Drawn after the fill, which would otherwise cover the frame's inner half.
    RectangleOutline(self, other, b.x, b.y + b.h + 32, b.x + 800, b.y + 632, 12);
    DrawSpriteExt(self, SPR_EDITOR_DECORATION, 0.0, b.x + 800, b.y + b.h + 32, 6.0, 6.0, 0.0, 0xFFFFFF, 0.3);
}

void SetFont(int32_t font) { GR_Text_SetFont(font); }

void TextTransformed(CInstance* self, CInstance* other, double x, double y, const Value& text, double scale)
{
    Value a(x), b(y), shown(text), xs(scale), ys(scale), angle(0.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_text_transformed, a, b, shown, xs, ys, angle);
}

double StringWidth(CInstance* self, CInstance* other, const Value& text)
{
    Value shown(text), width;
    qwl::CallBuiltin(self, other, width.get(), ref_string_width, shown);
    return Number(width);
}

void RoundRectangleOutline(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2)
{
    Value a(x1), b(y1), c(x2), d(y2), outline(1.0), ignored;
    qwl::CallBuiltin(self, other, ignored.get(), ref_draw_roundrect, a, b, c, d, outline);
}

bool KeyPressed(CInstance* self, CInstance* other, double key)
{
    Value code(key), pressed;
    // True only in the step the key goes down, so a held key does not repeat.
    qwl::CallBuiltin(self, other, pressed.get(), ref_keyboard_check_pressed, code);
    return Truth(pressed);
}

double GlobalNumber(const OVCVarRow& row) { return Number(qwl::Global(row)); }

}  // namespace game::editor
