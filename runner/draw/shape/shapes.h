// Untextured shapes and the primitive list of game code. Each routine
// computes its vertices and writes them straight into the batcher's memory,
// with the white texture, so runs of shapes become one draw call. Shapes in
// the draw colour use it as it is; script colours given to the colour forms
// take the draw alpha. Coordinates are offset by one pixel as each routine
// says (the rectangle only on its far edges).
#pragma once

#include <cstdint>

// A packed colour as it is, clearing colour, depth and stencil.
void GR_Draw_Clear(uint32_t packedColour);
// The colour (not masked) with the alpha's byte on top.
void GR_Draw_ClearAlpha(uint32_t colour, float alpha);

void GR_Draw_Point(float x, float y);
void GR_Draw_PointColour(float x, float y, uint32_t colour);
void GR_Draw_Line(float x1, float y1, float x2, float y2);
void GR_Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
// Zero-length wide lines draw nothing.
void GR_Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void GR_Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
// Corners top-left, top-right, bottom-right, bottom-left; the top bytes are
// replaced by the draw alpha, so packed colours may be given.
void GR_Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2,
                             uint32_t colour3, uint32_t colour4, bool outline);

// The radii act as the corner arcs' diameters and are cut to the box.
void GR_Draw_RoundRect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, bool outline);
void GR_Draw_RoundRectColour(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                             uint32_t centreColour, uint32_t edgeColour, bool outline);
void GR_Draw_RoundRectARGB(float left, float top, float right, float bottom, float radiusX, float radiusY,
                           uint32_t packedCentre, uint32_t packedEdge, bool outline);

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void GR_Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                            uint32_t colour2, uint32_t colour3, bool outline);

void GR_Draw_Circle(float x, float y, float radius, bool outline);
void GR_Draw_CircleColour(float x, float y, float radius, uint32_t centreColour, uint32_t edgeColour, bool outline);
void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void GR_Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                           bool outline);
void GR_Draw_EllipseARGB(float x1, float y1, float x2, float y2, uint32_t packedCentre, uint32_t packedEdge,
                         bool outline);

// A zero-length arrow draws nothing.
void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size);
// Lit from the top left when up is exactly 1.
void GR_Draw_Button(float x1, float y1, float x2, float y2, uint8_t up);
// Direction 0 grows from the left, 1 from the right, 2 from the top, 3 from
// the bottom (any other value as 0); the amount is clamped to 0..100.
void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t backColour, uint32_t minColour,
                       uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// The primitive list: at most 1001 vertices, kept until the next begin, so
// ending it twice draws it twice. The texture value is a page id, -1 for
// none, or a texture-page-entry handle; anything else is refused with
// "Illegal texture supplied.".
constexpr int32_t PRIMITIVE_LIST_CAPACITY = 1001;
void GR_Draw_PrimitiveBegin(int32_t kind, int64_t texture);
void GR_Draw_Vertex(float x, float y);
void GR_Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void GR_Draw_VertexTexture(float x, float y, float u, float v);
void GR_Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
void GR_Draw_PrimitiveEnd();
int32_t GR_Draw_PrimitiveCount();
