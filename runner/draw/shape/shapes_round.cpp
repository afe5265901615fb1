// Ellipses, circles and rounded rectangles, built from the circle table.
#include <cmath>

#include "runner/draw/shape/shapes.h"
#include "runner/draw/shape/shapes_internal.h"

namespace {

// Draws ellipses, circles and rounded rectangles as triangles around a centre, or as a closed line
// strip when outlined. Circles and ellipses end in GR_Draw_EllipseARGB, rounded rectangles in
// GR_Draw_RoundRectARGB; these two take packed colours and record nothing, so the public forms
// record the call and settle the alpha before calling them. Both walk the cosine and sine tables
// of g_DrawState in circlePrecision steps and read the entry at circlePrecision itself, so the
// tables must hold one entry more than there are steps. A RoundPoint is one place on a rounded
// rectangle's rim, before depth and colour are added.
struct RoundPoint {
    float x;
    float y;
};

// The four corner arcs of a rounded rectangle, each boundary angle twice, and the first point again.
int32_t RoundRect_BuildRing(RoundPoint* ring, float cx, float cy, float ox, float oy, float rx, float ry)
{
    const int32_t p = g_DrawState.circlePrecision;
    // A precision that is not a multiple of four loses its remainder here, and the last arc makes
    // up for it by running on to p. With 26 steps the arcs cover 0 to 6, 6 to 12, 12 to 18 and 18
    // to 26.
    const int32_t q = p / 4;
    const float halfX = rx / 2.0f;
    const float halfY = ry / 2.0f;
    // The order has to follow the signs of cosine and sine through the four quarter turns; in
    // another order the arcs would curve into the box.
    const RoundPoint corners[4] = {{cx + ox, cy + oy}, {cx - ox, cy + oy}, {cx - ox, cy - oy}, {cx + ox, cy - oy}};
    int32_t n = 0;
    for (int32_t arc = 0; arc < 4; ++arc) {
        const int32_t last = arc == 3 ? p : (arc + 1) * q;
        // Both ends are included, so neighbouring arcs share an angle but place it around
        // different corners. Joining those two points gives the straight side between them.
        for (int32_t k = arc * q; k <= last; ++k)
            ring[n++] = {corners[arc].x + halfX * g_DrawState.circleCos[k],
                         corners[arc].y + halfY * g_DrawState.circleSin[k]};
    }
    // The count returned includes this closing point, so a ring of 24 steps has 29 points.
    ring[n] = ring[0];
    return n + 1;
}

// Puts the corners in order and nudges the far edges before the offset is added further on, so a
// right edge of 10 becomes 10.01 and then 11.01. GR_Draw_RoundRectARGB does neither, so its direct
// callers get their edges as given.
void RoundRect_Box(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint32_t packedCentre,
                   uint32_t packedEdge, bool outline)
{
    const float right = Shape_NudgeWholeEdge(std::fmax(x1, x2));
    const float bottom = Shape_NudgeWholeEdge(std::fmax(y1, y2));
    GR_Draw_RoundRectARGB(std::fmin(x1, x2), std::fmin(y1, y2), right, bottom, radiusX, radiusY, packedCentre,
                          packedEdge, outline);
}

}  // namespace

void GR_Draw_EllipseARGB(float x1, float y1, float x2, float y2, uint32_t packedCentre, uint32_t packedEdge,
                         bool outline)
{
    const float ax = x1 + SHAPE_OFFSET;
    const float ay = y1 + SHAPE_OFFSET;
    const float bx = x2 + SHAPE_OFFSET;
    const float by = y2 + SHAPE_OFFSET;
    const float cx = (ax + bx) * 0.5f;
    const float cy = (ay + by) * 0.5f;
    // The absolute value lets the corners come in any order. A circle at (50,50) with radius 10
    // arrives as 40 to 60, is moved to 41 to 61, and gives centre 51 and radius 10 again.
    const float rx = std::fabs(ax - bx) * 0.5f;
    const float ry = std::fabs(ay - by) * 0.5f;
    const int32_t p = g_DrawState.circlePrecision;
    const float* cosines = g_DrawState.circleCos;
    const float* sines = g_DrawState.circleSin;
    if (outline) {
        // One vertex more than there are steps: the entry at p completes the turn and closes the
        // strip.
        VertexColour* v = Shape_AllocColour(PRIMITIVE_LINE_STRIP, p + 1);
        if (v == nullptr) return;
        for (int32_t k = 0; k <= p; ++k) v[k] = Shape_Colour(cx + rx * cosines[k], cy + ry * sines[k], packedEdge);
        return;
    }
    // Each step is a triangle of its own with the centre repeated, so 24 steps take 72 vertices.
    // The colour blends from the centre outwards, and the last triangle reads table entry p.
    VertexColour* v = Shape_AllocColour(PRIMITIVE_TRIANGLE_LIST, 3 * p);
    if (v == nullptr) return;
    for (int32_t k = 0; k < p; ++k) {
        v[3 * k] = Shape_Colour(cx, cy, packedCentre);
        v[3 * k + 1] = Shape_Colour(cx + rx * cosines[k], cy + ry * sines[k], packedEdge);
        v[3 * k + 2] = Shape_Colour(cx + rx * cosines[k + 1], cy + ry * sines[k + 1], packedEdge);
    }
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline)
{
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_ELLIPSE, {x1, y1, x2, y2}, {g_DrawState.colour, g_DrawState.colour}, outline);
    GR_Draw_EllipseARGB(x1, y1, x2, y2, g_DrawState.colour, g_DrawState.colour, outline);
}

void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                           bool outline)
{
    if (g_DrawRecordOn) Shape_Record(DRAW_RECORD_ELLIPSE, {x1, y1, x2, y2}, {centreColour, edgeColour}, outline);
    GR_Draw_EllipseARGB(x1, y1, x2, y2, Shape_WithDrawAlpha(centreColour), Shape_WithDrawAlpha(edgeColour), outline);
}

void GR_Draw_Circle(float x, float y, float radius, bool outline)
{
    // The record keeps the centre and radius, not the box that is drawn. Calling the packed
    // ellipse form avoids a second record as an ellipse.
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_CIRCLE, {x, y, radius}, {g_DrawState.colour, g_DrawState.colour}, outline);
    GR_Draw_EllipseARGB(x - radius, y - radius, x + radius, y + radius, g_DrawState.colour, g_DrawState.colour,
                        outline);
}

void GR_Draw_CircleColour(float x, float y, float radius, uint32_t centreColour, uint32_t edgeColour, bool outline)
{
    if (g_DrawRecordOn) Shape_Record(DRAW_RECORD_CIRCLE, {x, y, radius}, {centreColour, edgeColour}, outline);
    GR_Draw_EllipseARGB(x - radius, y - radius, x + radius, y + radius, Shape_WithDrawAlpha(centreColour),
                        Shape_WithDrawAlpha(edgeColour), outline);
}

void GR_Draw_RoundRectARGB(float left, float top, float right, float bottom, float radiusX, float radiusY,
                           uint32_t packedCentre, uint32_t packedEdge, bool outline)
{
    const float ax = left + SHAPE_OFFSET;
    const float bx = right + SHAPE_OFFSET;
    const float ay = top + SHAPE_OFFSET;
    const float by = bottom + SHAPE_OFFSET;
    const float w = std::fabs(bx - ax);
    const float h = std::fabs(by - ay);
    const float cx = (ax + bx) * 0.5f;
    const float cy = (ay + by) * 0.5f;
    // A radius wider than the box would push the arc centres past the middle. With width 30 and
    // radius 50 it becomes 30, and the left and right arcs share one centre line.
    const float rx = std::fmin(w, radiusX);
    const float ry = std::fmin(h, radiusY);
    // Four arcs of p / 4 steps hold p + 4 points, plus the closing one.
    RoundPoint ring[CIRCLE_PRECISION_MAX + 5];
    // The arc centres are set in by half the cut radius: width 100 and radius 20 put them 40 from
    // the middle, and the arcs reach the last 10 to the edge. The ring only has room while
    // circlePrecision is at most CIRCLE_PRECISION_MAX.
    const int32_t count = RoundRect_BuildRing(ring, cx, cy, w / 2.0f - rx / 2.0f, h / 2.0f - ry / 2.0f, rx, ry);
    if (outline) {
        VertexTextured* v = Shape_AllocTextured(PRIMITIVE_LINE_STRIP, count);
        if (v == nullptr) return;
        for (int32_t i = 0; i < count; ++i) v[i] = Shape_Textured(ring[i].x, ring[i].y, packedEdge);
        return;
    }
    // One triangle for each pair of neighbouring ring points, hence one fewer than the count. The
    // pairs that join two arcs fill the wedges behind the straight sides.
    VertexTextured* v = Shape_AllocTextured(PRIMITIVE_TRIANGLE_LIST, 3 * (count - 1));
    if (v == nullptr) return;
    for (int32_t i = 0; i + 1 < count; ++i) {
        v[3 * i] = Shape_Textured(cx, cy, packedCentre);
        v[3 * i + 1] = Shape_Textured(ring[i].x, ring[i].y, packedEdge);
        v[3 * i + 2] = Shape_Textured(ring[i + 1].x, ring[i + 1].y, packedEdge);
    }
}

void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, bool outline)
{
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_ROUNDRECT, {x1, y1, x2, y2, radiusX, radiusY},
                     {g_DrawState.colour, g_DrawState.colour}, outline);
    RoundRect_Box(x1, y1, x2, y2, radiusX, radiusY, g_DrawState.colour, g_DrawState.colour, outline);
}

void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                             uint32_t centreColour, uint32_t edgeColour, bool outline)
{
    if (g_DrawRecordOn)
        Shape_Record(DRAW_RECORD_ROUNDRECT, {x1, y1, x2, y2, radiusX, radiusY}, {centreColour, edgeColour}, outline);
    RoundRect_Box(x1, y1, x2, y2, radiusX, radiusY, Shape_WithDrawAlpha(centreColour), Shape_WithDrawAlpha(edgeColour),
                  outline);
}
