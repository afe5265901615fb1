// What the shape files share: batch memory for the white texture at the
// current draw depth, and the draw colours.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/draw_colour.h"
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/record/draw_record.h"
#include "runner/gfx/texture/texture.h"

// The fixed offset the shapes add to their coordinates.
constexpr float SHAPE_OFFSET = 1.0f;

inline VertexColour* Shape_AllocColour(int32_t kind, int32_t count)
{
    return static_cast<VertexColour*>(
        Graphics::AllocVerts(kind, Graphics::GetWhiteTexture(), VERTEX_FORMAT_COLOUR, count));
}

inline VertexTextured* Shape_AllocTextured(int32_t kind, int32_t count)
{
    return static_cast<VertexTextured*>(
        Graphics::AllocVerts(kind, Graphics::GetWhiteTexture(), VERTEX_FORMAT_TEXTURED, count));
}

inline VertexColour Shape_Colour(float x, float y, uint32_t colour) { return {x, y, g_GR_Depth, colour}; }
inline VertexTextured Shape_Textured(float x, float y, uint32_t colour)
{
    return {0.0f, 0.0f, colour, x, y, g_GR_Depth};
}

// A script colour with the draw alpha on top.
inline uint32_t Shape_WithDrawAlpha(uint32_t colour) { return Colour_MakeARGB(colour, g_DrawState.alpha); }

// Right and bottom edges that fall on a whole pixel reach a hundredth past
// it, so the edge pixel is covered.
float Shape_NudgeWholeEdge(float edge);

// The shape as one record of the recording form: the call's own coordinates,
// packed colours (their alpha bytes dropped) and the draw alpha. Callers
// test g_DrawRecordOn first.
void Shape_Record(DrawRecordKind kind, std::initializer_list<float> p, std::initializer_list<uint32_t> packed,
                  bool outline);
