/*
 * Holds the current draw colour and alpha, fills the table of circle points, and expands one
 * colour into the four corner colours of a quad. The colour and alpha setters rebuild the packed
 * colour from both parts, so either can change without losing the other. The circle table is all
 * zeros until GR_Draw_InitCircleTable or GR_Draw_SetCirclePrecision has run, so one of them must
 * come before the points are used. Corner colours are returned in a single static buffer, with
 * both forms of white cached by alpha.
 */
#include "runner/gfx/draw_state.h"

#include <cmath>

#include "runner/gfx/batcher/textured_quads.h"
#include "runner/gfx/draw_colour.h"

DrawState g_DrawState;
DrawSwitches g_DrawSwitches;

namespace {

struct QuadColourCache {
    uint32_t results[4] = {};
    // White at the alpha below, in both corner-id modes, ready to hand out.
    uint32_t whitePlain[4] = {};
    uint32_t whiteCorners[4] = {};
    // Lies outside the 0 to 1 alpha range, so the first white request at a normal alpha fills the
    // cache.
    float whiteAlpha = -1.0f;
};
QuadColourCache s_quadColours;

void QuadColours_Fill(uint32_t base, bool cornerIds, uint32_t out[4])
{
    if (!cornerIds) {
        for (int32_t corner = 0; corner < 4; ++corner) out[corner] = base;
        return;
    }
    // Bit 0 (red's low bit) carries corner & 1, bit 16 (blue's) corner >> 1.
    const uint32_t cleared = base & ~0x00010001u;
    // White at full alpha gives 0xFFFEFFFE, 0xFFFEFFFF, 0xFFFFFFFE and 0xFFFFFFFF for corners 0 to
    // 3. Red and blue change by at most one step.
    for (uint32_t corner = 0; corner < 4; ++corner) out[corner] = cleared | (corner & 1u) | (corner >> 1) << 16;
}

uint32_t QuadColours_AlphaByte(float alpha)
{
    const float scaled = std::trunc(alpha * 255.0f);
    if (!(scaled > 0.0f)) return 0;
    return scaled > 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

}  // namespace

uint32_t GR_Draw_SetColour(uint32_t colour)
{
    g_DrawState.colour = Colour_MakeARGB(colour, g_DrawState.alpha);
    return g_DrawState.colour;
}

uint32_t GR_Draw_SetAlpha(float alpha)
{
    // Stored before packing, because the next line builds the colour's top byte from it.
    g_DrawState.alpha = Colour_AlphaToByte(alpha);
    g_DrawState.colour = Colour_MakeARGB(g_DrawState.colour, g_DrawState.alpha);
    return g_DrawState.colour;
}

// Returns the stored byte's value, not the exact alpha that was set: 0.5 is kept as 127 and reads
// back as about 0.498.
float GR_Draw_GetAlpha() { return Colour_ByteToAlpha(g_DrawState.alpha); }

void Draw_SetDefaultColour(uint32_t packed)
{
    g_DrawState.defaultColour = packed;
    g_DrawState.colour = packed;
}

void GR_Draw_PrepareForGame() { g_DrawState.colour = g_DrawState.defaultColour; }

void GR_Draw_ResetColourAndAlpha()
{
    // The default keeps its own top byte, as it did when the options set it.
    g_DrawState.alpha = 255;
    g_DrawState.colour = g_DrawState.defaultColour;
}

void GR_Draw_SetCirclePrecision(int32_t sides)
{
    if (sides < 4) sides = 4;
    // 30 becomes 28. The lower bound of 4 also keeps the divisor in the angle below from being
    // zero.
    sides = sides > CIRCLE_PRECISION_MAX ? CIRCLE_PRECISION_MAX : sides & ~3;
    g_DrawState.circlePrecision = sides;
    // Runs up to and including sides, so the last entry closes the circle and a segment can use k
    // and k + 1 without wrapping. At the maximum of 64 this fills all 65 entries.
    for (int32_t k = 0; k <= sides; ++k) {
        const float angle = static_cast<float>(2 * k) * 3.1415927f / static_cast<float>(sides);
        g_DrawState.circleCos[k] = std::cos(angle);
        g_DrawState.circleSin[k] = std::sin(angle);
    }
}

void GR_Draw_InitCircleTable() { GR_Draw_SetCirclePrecision(24); }

const uint32_t* GR_GetQuadColours(uint32_t colour, float alpha)
{
    QuadColourCache& cache = s_quadColours;
    const bool cornerIds = g_TexturedQuadCornerIds;
    if ((colour & 0xFFFFFFu) == 0xFFFFFFu) {
        // The tolerance is far smaller than one alpha step of 1/255, so a reused entry is at most
        // one step off.
        if (std::fabs(alpha - cache.whiteAlpha) > 0.0001f) {
            const uint32_t white = QuadColours_AlphaByte(alpha) << 24 | 0xFFFFFFu;
            QuadColours_Fill(white, false, cache.whitePlain);
            QuadColours_Fill(white, true, cache.whiteCorners);
            cache.whiteAlpha = alpha;
        }
        const uint32_t* white = cornerIds ? cache.whiteCorners : cache.whitePlain;
        // Copied so that both paths return the same buffer, and a later call in another colour
        // overwrites the copy and not the cached white.
        for (int32_t corner = 0; corner < 4; ++corner) cache.results[corner] = white[corner];
        return cache.results;
    }
    QuadColours_Fill(QuadColours_AlphaByte(alpha) << 24 | (colour & 0xFFFFFFu), cornerIds, cache.results);
    return cache.results;
}
