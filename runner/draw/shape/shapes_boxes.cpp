// Rectangles, triangles, buttons, health bars and clearing.
#include <cmath>
#include <utility>

#include "runner/draw/shape/shapes.h"
#include "runner/draw/shape/shapes_internal.h"

// Turns boxes, triangles, buttons and health bars into vertices in the batcher's memory, and
// clears the target. The plain rectangle and triangle hand the draw colour to their colour forms,
// which record the call when recording is on and give every corner the draw alpha. Buttons and
// health bars write no vertices themselves: they are stacked from those colour forms, so the order
// of their calls decides what covers what. A null from the batcher ends a routine quietly. The
// nudge moves only whole edges, so 11.0 becomes 11.01 and 10.5 stays.
float Shape_NudgeWholeEdge(float edge) { return std::floor(edge) == edge ? edge + 0.01f : edge; }

void GR_Draw_Clear(uint32_t packedColour)
{
    // Shapes still waiting in the batch are sent first; sent after the clear they would show on
    // top of it although they were drawn before.
    Graphics::Flush();
    Graphics::Clear(packedColour, 1.0f, 0, 7);
}

// The shift binds tighter than the OR, so an alpha byte of 0x80 with colour 0x0000FF gives
// 0x800000FF.
void GR_Draw_ClearAlpha(uint32_t colour, float alpha) { GR_Draw_Clear(Colour_AlphaToByte(alpha) << 24 | colour); }

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline)
{
    const uint32_t colour = g_DrawState.colour;
    GR_Draw_RectangleColour(x1, y1, x2, y2, colour, colour, colour, colour, outline);
}

void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, bool outline)
{
    // The record is taken before the corners are shifted, ordered and nudged below. A button or
    // health bar leaves one such record for each rectangle it draws.
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_RECTANGLE, {x1, y1, x2, y2}, {colour1, colour2, colour3, colour4}, outline);
    // Only the far corner is offset, before the corners are ordered.
    float left = x1;
    float top = y1;
    float right = x2 + SHAPE_OFFSET;
    float bottom = y2 + SHAPE_OFFSET;
    // Ordering comes after the offset, so the direction matters: 4 to 10 becomes 4 to 11, while 10
    // to 4 becomes 10 to 5 and is swapped to 5 to 10. The nudge has to follow the swap, or it
    // could land on the near edge. Colours go to the ordered corners, so colour1 is at the top
    // left whichever way the box was given.
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    right = Shape_NudgeWholeEdge(right);
    bottom = Shape_NudgeWholeEdge(bottom);
    const VertexTextured topLeft = Shape_Textured(left, top, Shape_WithDrawAlpha(colour1));
    const VertexTextured topRight = Shape_Textured(right, top, Shape_WithDrawAlpha(colour2));
    const VertexTextured bottomRight = Shape_Textured(right, bottom, Shape_WithDrawAlpha(colour3));
    const VertexTextured bottomLeft = Shape_Textured(left, bottom, Shape_WithDrawAlpha(colour4));
    if (!outline) {
        VertexTextured* v = Shape_AllocTextured(PRIMITIVE_TRIANGLE_LIST, 6);
        if (v == nullptr) return;
        // Both triangles share the diagonal from top left to bottom right, and a triangle list
        // needs its two ends written twice.
        v[0] = topLeft;
        v[1] = topRight;
        v[2] = bottomRight;
        v[3] = bottomRight;
        v[4] = bottomLeft;
        v[5] = topLeft;
        return;
    }
    VertexTextured* strip = Shape_AllocTextured(PRIMITIVE_LINE_STRIP, 5);
    if (strip == nullptr) return;
    strip[0] = topLeft;
    strip[1] = topRight;
    strip[2] = bottomRight;
    strip[3] = bottomLeft;
    strip[4] = topLeft;
    // A line strip leaves its last pixel out; points light the corners.
    VertexTextured* points = Shape_AllocTextured(PRIMITIVE_POINT_LIST, 4);
    // The strip is already in the batch here, so a failure costs only the corner points.
    if (points == nullptr) return;
    points[0] = topLeft;
    points[1] = topRight;
    points[2] = bottomRight;
    points[3] = bottomLeft;
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline)
{
    const uint32_t colour = g_DrawState.colour;
    GR_Draw_TriangleColour(x1, y1, x2, y2, x3, y3, colour, colour, colour, outline);
}

void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, bool outline)
{
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_TRIANGLE, {x1, y1, x2, y2, x3, y3}, {colour1, colour2, colour3}, outline);
    // The outline is a strip of four vertices, the last repeating the first to close the loop; the
    // filled form needs just the three.
    VertexTextured* v = Shape_AllocTextured(outline ? PRIMITIVE_LINE_STRIP : PRIMITIVE_TRIANGLE_LIST, outline ? 4 : 3);
    if (v == nullptr) return;
    v[0] = Shape_Textured(x1 + SHAPE_OFFSET, y1 + SHAPE_OFFSET, Shape_WithDrawAlpha(colour1));
    v[1] = Shape_Textured(x2 + SHAPE_OFFSET, y2 + SHAPE_OFFSET, Shape_WithDrawAlpha(colour2));
    v[2] = Shape_Textured(x3 + SHAPE_OFFSET, y3 + SHAPE_OFFSET, Shape_WithDrawAlpha(colour3));
    if (outline) v[3] = v[0];
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, uint8_t up)
{
    // The names fit the raised state. For any other value of up the two greys change places and
    // the top left half becomes the darker one.
    const uint32_t lit = up == 1 ? 0xFFFFFFu : 0x808080u;
    const uint32_t shaded = up == 1 ? 0x808080u : 0xFFFFFFu;
    // The halves meet on the diagonal from top right to bottom left and fill the box. The face is
    // drawn last and inset, so only a rim of them stays visible.
    GR_Draw_TriangleColour(x1, y1, x2, y1, x1, y2, lit, lit, lit, false);
    GR_Draw_TriangleColour(x1, y2, x2, y1, x2, y2, shaded, shaded, shaded, false);
    const uint32_t face = g_DrawState.colour;
    GR_Draw_RectangleColour(x1 + 2.0f, y1 + 2.0f, x2 - 2.0f, y2 - 2.0f, face, face, face, face, false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder)
{
    // The full-size border belongs to the back; with showBack off, showBorder frames only the
    // filled part. Colour 0 is black at the draw alpha.
    if (showBack) {
        GR_Draw_RectangleColour(x1, y1, x2, y2, backColour, backColour, backColour, backColour, false);
        if (showBorder) GR_Draw_RectangleColour(x1, y1, x2, y2, 0, 0, 0, 0, true);
    }
    // A NaN amount counts as empty.
    amount = amount > 100.0f ? 100.0f : (amount > 0.0f ? amount : 0.0f);
    // Without this return an empty bar would still show a sliver, since the rectangle routine
    // moves the far corner by one pixel.
    if (amount == 0.0f) return;
    float left = x1;
    float top = y1;
    float right = x2;
    float bottom = y2;
    const float fraction = amount / 100.0f;
    // Only the edge that moves is recomputed. For x from 10 to 110 and amount 25, direction 0 puts
    // the right edge at 35 and direction 1 puts the left edge at 85.
    switch (direction) {
    case 1: left = x2 - (x2 - x1) * fraction; break;
    case 2: bottom = y1 + (y2 - y1) * fraction; break;
    case 3: top = y2 - (y2 - y1) * fraction; break;
    default: right = x1 + (x2 - x1) * fraction; break;
    }
    // Each half of the range blends one pair of colours: 25 merges min and mid with weight 0.5, 75
    // merges mid and max with weight 0.5, and 50 reaches mid with weight 1.
    const uint32_t colour = amount <= 50.0f ? Colour_Merge(minColour, midColour, amount / 50.0f)
                                            : Colour_Merge(midColour, maxColour, (amount - 50.0f) / 50.0f);
    GR_Draw_RectangleColour(left, top, right, bottom, colour, colour, colour, colour, false);
    if (showBorder) GR_Draw_RectangleColour(left, top, right, bottom, 0, 0, 0, 0, true);
}
