// The process-wide draw state every drawing routine reads: the draw colour
// and alpha, the circle precision with its table of unit-circle points, and
// the switches that other parts of drawing consult. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t CIRCLE_PRECISION_MAX = 64;

struct DrawState {
    uint32_t colour = 0xFF000000u;  // packed; its top byte always equals alpha
    uint32_t alpha = 255;
    uint32_t defaultColour = 0xFFFFFFFFu;
    int32_t circlePrecision = 24;
    // Entry k holds the point at angle 2k pi / precision, for k = 0..precision.
    float circleCos[CIRCLE_PRECISION_MAX + 1] = {};
    float circleSin[CIRCLE_PRECISION_MAX + 1] = {};
};
extern DrawState g_DrawState;

// Switches set by built-ins and read elsewhere in drawing.
struct DrawSwitches {
    bool drawEvents = true;        // off: the room is neither drawn nor presented
    bool vectorAntialias = false;  // vector sprites
    float vectorAntialiasLevel = 1.0f;
    bool skeletonBlendModes = false;
};
extern DrawSwitches g_DrawSwitches;

// Each returns the new packed draw colour.
uint32_t GR_Draw_SetColour(uint32_t colour);
uint32_t GR_Draw_SetAlpha(float alpha);
inline int32_t GR_Draw_GetColour() { return static_cast<int32_t>(g_DrawState.colour); }
float GR_Draw_GetAlpha();

// The options' "@@DrawColour": the default colour; the draw colour takes it at once.
void Draw_SetDefaultColour(uint32_t packed);
// Game preparation: the draw colour becomes the default; alpha is kept.
void GR_Draw_PrepareForGame();
// Game end and shut-down: the default colour at alpha 255.
void GR_Draw_ResetColourAndAlpha();

inline int32_t GR_Draw_GetCirclePrecision() { return g_DrawState.circlePrecision; }
// Clamped to 4..64 and rounded down to a multiple of 4; the table is refilled.
void GR_Draw_SetCirclePrecision(int32_t sides);
void GR_Draw_InitCircleTable();

// The four corner colours of a quad (top-left, top-right, bottom-right,
// bottom-left) in static storage, valid until the next call.
const uint32_t* GR_GetQuadColours(uint32_t colour, float alpha);
