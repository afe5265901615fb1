// The draw built-ins the editor's Draw GUI events use, in GUI coordinates.
// Colours are 0xBBGGRR numbers; only their low 24 bits reach the draw colour.
#pragma once

#include "game/editor/editor_support.h"

namespace game::editor {

// A coordinate or size as the draw routines take it.
inline float F(double value) { return static_cast<float>(value); }

void SetColour(double colour);
void SetAlpha(double alpha);
void SetHalign(int32_t alignment);
void Rectangle(double x1, double y1, double x2, double y2, bool outline);
void RectangleColours(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double c1,
                      double c2, double c3, double c4);
void RoundRectangle(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2);
void Triangle(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double x3, double y3);
void Circle(CInstance* self, CInstance* other, double x, double y, double radius);
void Line(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2);
void LineWidth(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double width);
void DrawText(CInstance* self, CInstance* other, double x, double y, const Value& text);
// draw_text_ext_transformed with the font's own line separation and angle 0.
void DrawTextScaled(CInstance* self, CInstance* other, double x, double y, const Value& text, double width,
                    double scale);
// draw_rectangle_outline(x1, y1, x2, y2, width) of the drawing scripts.
void RectangleOutline(CInstance* self, CInstance* other, double x1, double y1, double x2, double y2, double width);
// draw_sprite and draw_sprite_ext, through the runner's direct sprite draws
// (a sprite that does not exist draws nothing and raises no error).
void DrawSprite(CInstance* self, double sprite, double frame, double x, double y);
void DrawSpriteExt(CInstance* self, double sprite, double frame, double x, double y, double xs, double ys, double angle,
                   double colour, double alpha);

}  // namespace game::editor
