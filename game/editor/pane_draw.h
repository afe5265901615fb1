// What the code pane's sections share beyond the editor's draw calls: the
// pane's own variables, the "no instance" test, fonts, sprites, transformed
// text and the rectangle inset n of a grid cell.
#pragma once

#include <cstdint>

#include "game/editor/editor_draw.h"
#include "game/editor/editor_support.h"

namespace game::pane {

using editor::Value;

// self.row as a number, or as a value; self.row = value.
double Own(CInstance* self, const OVCVarRow& row);
inline Value OwnValue(CInstance* self, const OVCVarRow& row) { return Value(*qwl::Member(self, row)); }
inline void Put(CInstance* self, const OVCVarRow& row, const Value& value) { qwl::StoreMember(self, row, value); }
bool GlobalTruth(const OVCVarRow& row);
// target.row as a number.
double Field(const Value& target, const OVCVarRow& row);

// -4, the engine's no-instance value (block_held, label_held, ...).
bool IsNone(const Value& value);
// A memory entry that holds a block: anything but a number not above 0.
bool IsBlock(const RValue* entry);

void SetFont(int32_t font);
void TextTransformed(CInstance* self, CInstance* other, double x, double y, const Value& text, double xs, double ys,
                     double angle);
void Sprite(CInstance* self, CInstance* other, double sprite, double frame, double x, double y);
void SpriteExt(CInstance* self, CInstance* other, double sprite, double frame, double x, double y, double xs, double ys,
               double angle, double colour, double alpha);
void CircleShape(double x, double y, double radius, bool outline);
bool InCircle(CInstance* self, CInstance* other, double px, double py, double cx, double cy, double radius);
bool MouseReleased(CInstance* self, CInstance* other, double button);
bool WheelUp(CInstance* self, CInstance* other);
bool WheelDown(CInstance* self, CInstance* other);

// The rectangle inset n of the cell square at (x, y) with side s: filled,
// or as draw_rectangle_outline with the line width.
void InsetFill(double x, double y, double s, double n);
void InsetOutline(CInstance* self, CInstance* other, double x, double y, double s, double n, double width);

// The number of characters of a text value (0 for other kinds).
int32_t Characters(const Value& text);

}  // namespace game::pane
