// The editors that open under a placed block: the immediate-value editor with
// the readings of its value box, and the ModR/M editor. What they share, and
// what the code pane and the ModR/M block call of them.
#pragma once

#include <cstdint>

#include "game/editor/editor_support.h"

namespace game {

// A ModR/M block's `src` and `dest`: the entries of its lists at its REG and
// R/M indexes (kept to 0-7; an entry a list lacks is undefined).
void ModrmBlock_ChooseOperands(CInstance* block);

}  // namespace game

namespace game::editor {

// A block's cell in GUI coordinates: its `x`, `y`, `width` and `height`.
struct BlockBox {
    double x = 0, y = 0, w = 0, h = 0;
};
BlockBox BoxOf(CInstance* block);

// first_address <= address <= first_address + cellcount of the code pane.
bool OnShownPage(double address);

// The panel an editor opens under its block: grey, with a thick dark frame
// and the decoration sprite at its top-right corner.
void EditorPanel(CInstance* self, CInstance* other, const BlockBox& box);

void SetFont(int32_t font);
void TextTransformed(CInstance* self, CInstance* other, double x, double y, const Value& text, double scale);
double StringWidth(CInstance* self, CInstance* other, const Value& text);
void RoundRectangleOutline(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2);
bool KeyPressed(CInstance* self, CInstance* other, double key);
double GlobalNumber(const OVCVarRow& row);

// The value box of the immediate-value editor: the block's bytes in the
// reading `helper_mode` names (font 2, white and alpha 1 before and after).
void ImmEditor_ValueBox(CInstance* self, CInstance* other, const BlockBox& box);
// The "Show as..." chooser of the readings; answers whether the mouse is
// over its button.
bool ImmEditor_Chooser(CInstance* self, CInstance* other, const BlockBox& box, double mx, double my, bool pressed);

}  // namespace game::editor
