// Points, lines, wide lines and arrows.
#include <cmath>

#include "runner/draw/shape/shapes.h"
#include "runner/draw/shape/shapes_internal.h"
#include "runner/gfx/draw_state.h"
#include "runner/physics/physics_world.h"

namespace {

// Draws points, thin lines, wide lines and arrows, all moved by the fixed one pixel offset. The
// point and line routines first record the call when recording is on, then pass packed colours on:
// the draw colour as it is, or a given colour with the draw alpha. Thin and wide lines each have
// one shared helper here that takes those packed colours and does no recording, so a zero-length
// wide line is still recorded though it draws nothing. At the end a static initialiser hands some
// of the drawing routines to the physics debug drawer.
void LineShape_Draw(float x1, float y1, float x2, float y2, uint32_t packed1, uint32_t packed2)
{
    VertexColour* v = Shape_AllocColour(PRIMITIVE_LINE_LIST, 2);
    if (v == nullptr) return;
    v[0] = Shape_Colour(x1 + SHAPE_OFFSET, y1 + SHAPE_OFFSET, packed1);
    v[1] = Shape_Colour(x2 + SHAPE_OFFSET, y2 + SHAPE_OFFSET, packed2);
}

// Builds a box around the line by stepping half the width to either side at right angles. From
// (0,0) to (10,0) with width 4, the corners come out as (1,3), (11,3), (11,-1) and (1,-1), the
// offset included.
void LineShape_Wide(float x1, float y1, float x2, float y2, float width, uint32_t packed1, uint32_t packed2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The length is a divisor below. Leaving before the allocation also means no vertices are
    // reserved and then left unwritten.
    if (length == 0.0f) return;
    const float half = width * 0.5f;
    const float ax = x1 + SHAPE_OFFSET;
    const float ay = y1 + SHAPE_OFFSET;
    const float bx = x2 + SHAPE_OFFSET;
    const float by = y2 + SHAPE_OFFSET;
    // This is the line's direction scaled to half the width; swapping the two parts and negating
    // one turns it by a right angle, which is how the corners use it.
    const float px = (bx - ax) * half / length;
    const float py = (by - ay) * half / length;
    VertexColour* v = Shape_AllocColour(PRIMITIVE_TRIANGLE_LIST, 6);
    if (v == nullptr) return;
    const VertexColour a = Shape_Colour(ax - py, ay + px, packed1);
    const VertexColour b = Shape_Colour(bx - py, by + px, packed2);
    const VertexColour c = Shape_Colour(bx + py, by - px, packed2);
    const VertexColour d = Shape_Colour(ax + py, ay - px, packed1);
    // The triangles are a, b, c and c, d, a. Corners a and d carry the first colour and b and c
    // the second, so a blend runs along the line and not across it.
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = c;
    v[4] = d;
    v[5] = a;
}

}  // namespace

void GR_Draw_Point(float x, float y)
{
    if (g_DrawRecordOn) Shape_Record(DRAW_RECORD_POINT, {x, y}, {g_DrawState.colour}, false);
    VertexColour* v = Shape_AllocColour(PRIMITIVE_POINT_LIST, 1);
    if (v != nullptr) v[0] = Shape_Colour(x + SHAPE_OFFSET, y + SHAPE_OFFSET, g_DrawState.colour);
}

void GR_Draw_PointColour(float x, float y, uint32_t colour)
{
    if (g_DrawRecordOn) Shape_Record(DRAW_RECORD_POINT, {x, y}, {colour}, false);
    VertexColour* v = Shape_AllocColour(PRIMITIVE_POINT_LIST, 1);
    if (v != nullptr) v[0] = Shape_Colour(x + SHAPE_OFFSET, y + SHAPE_OFFSET, Shape_WithDrawAlpha(colour));
}

void GR_Draw_Line(float x1, float y1, float x2, float y2)
{
    // The fifth number is the width. A thin line shares its record kind with the wide ones and is
    // stored with width 1.
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_LINE, {x1, y1, x2, y2, 1.0f}, {g_DrawState.colour, g_DrawState.colour}, false);
    LineShape_Draw(x1, y1, x2, y2, g_DrawState.colour, g_DrawState.colour);
}

void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2)
{
    if (g_DrawRecordOn) Shape_Record(DRAW_RECORD_LINE, {x1, y1, x2, y2, 1.0f}, {colour1, colour2}, false);
    LineShape_Draw(x1, y1, x2, y2, Shape_WithDrawAlpha(colour1), Shape_WithDrawAlpha(colour2));
}

void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width)
{
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_LINE, {x1, y1, x2, y2, width}, {g_DrawState.colour, g_DrawState.colour}, false);
    LineShape_Wide(x1, y1, x2, y2, width, g_DrawState.colour, g_DrawState.colour);
}

void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2)
{
    if (g_DrawRecordOn) Shape_Record(DRAW_RECORD_LINE, {x1, y1, x2, y2, width}, {colour1, colour2}, false);
    LineShape_Wide(x1, y1, x2, y2, width, Shape_WithDrawAlpha(colour1), Shape_WithDrawAlpha(colour2));
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The direction is divided by the length, so two equal ends have to stop here.
    if (length == 0.0f) return;
    // The head is never longer than the arrow, which keeps its base from falling behind the start
    // point.
    const float head = std::fmin(length, size);
    const float ux = dx * head / length;
    const float uy = dy * head / length;
    const uint32_t colour = g_DrawState.colour;
    // The shaft runs the whole way to the tip and the head is laid over its end.
    LineShape_Draw(x1, y1, x2, y2, colour, colour);
    VertexTextured* v = Shape_AllocTextured(PRIMITIVE_TRIANGLE_LIST, 3);
    if (v == nullptr) return;
    // The base corners sit a third of the head's length to either side of the shaft. From (0,0) to
    // (10,0) with size 6 the head is (5,3), (11,1), (5,-1), the offset included.
    v[0] = Shape_Textured(x2 - ux - uy / 3.0f + SHAPE_OFFSET, y2 - uy + ux / 3.0f + SHAPE_OFFSET, colour);
    v[1] = Shape_Textured(x2 + SHAPE_OFFSET, y2 + SHAPE_OFFSET, colour);
    v[2] = Shape_Textured(x2 - ux + uy / 3.0f + SHAPE_OFFSET, y2 - uy - ux / 3.0f + SHAPE_OFFSET, colour);
}

namespace {

// The physics world's debug drawer draws through these.
[[maybe_unused]] const bool s_physicsDrawHooked = (g_PhysicsDrawHooks = PhysicsDrawHooks{
                                                       []() { return static_cast<uint32_t>(GR_Draw_GetColour()); },
                                                       [](uint32_t colour) { GR_Draw_SetColour(colour); },
                                                       GR_Draw_Line,
                                                       [](float x1, float y1, float x2, float y2, float x3, float y3) {
                                                           // The triangle hook has no outline argument, so
                                                           // these triangles are filled; the ellipse hook
                                                           // passes its own flag through. The surrounding comma
                                                           // expression yields true, and the bool exists only
                                                           // so that the hooks are assigned during static
                                                           // initialisation.
                                                           GR_Draw_Triangle(x1, y1, x2, y2, x3, y3, false);
                                                       },
                                                       GR_Draw_Ellipse,
                                                   },
                                                   true);

}  // namespace
