// Drawing SDF fonts: the three shaders of the game data that decode a
// distance field (plain, with effects, and the blurred drop shadow), chosen
// per pass and undone after it.
#pragma once

#include <cstdint>

class CFontQW;
struct FontEffectParams;

enum FontSDFShaderKind : int32_t {
    FONT_SDF_SHADER_NONE = -1,
    FONT_SDF_SHADER_PLAIN = 0,
    FONT_SDF_SHADER_EFFECTS = 1,
    FONT_SDF_SHADER_BLUR = 2,
};

// After the chunk walk: finds the shaders by name and their uniforms.
void Font_InitSDFShaders();
// True when the text needs a drop-shadow pass first. Null parameters: the font's own.
bool Font_UsesSDFEffects(const CFontQW* font, const FontEffectParams* params);
void Font_BeginSDFDraw(CFontQW* font, bool shadowPass, const FontEffectParams* params);
void Font_EndSDFDraw();
// The shader kind in use for the current pass, -1 when none.
int32_t Font_CurrentSDFShaderKind();

// The kind a pass wants.
int32_t Font_SDFShaderKindFor(const FontEffectParams& params, bool shadowPass);

// The values the effect and blur shaders receive for a font of this spread.
struct FontSDFUniforms {
    float drawGlow;
    float glowMinMax[2];
    float glowColour[4];
    float drawOutline;
    float outlineThreshold;
    float outlineColour[4];
    float coreThreshold;
    float coreColour[4];
    float blurMinMax[2];
    float blurColour[4];
};
FontSDFUniforms Font_SDFUniformsFor(int32_t spread, const FontEffectParams& params);
