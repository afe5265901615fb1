#include "runner/draw/font/font_sdf.h"

#include <algorithm>

#include "runner/draw/font/font.h"
#include "runner/draw/font/font_freetype.h"
#include "runner/draw/font/font_shaders.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/render_state_manager.h"

namespace {

const char* const kSDFShaderNames[3] = {"__ov_sdf_shader", "__ov_sdf_effect_shader", "__ov_sdf_blur_shader"};

enum SDFUniform : int32_t {
    SDF_DRAW_GLOW,
    SDF_GLOW_MINMAX,
    SDF_GLOW_COL,
    SDF_DRAW_OUTLINE,
    SDF_OUTLINE_THRESH,
    SDF_OUTLINE_COL,
    SDF_CORE_THRESH,
    SDF_CORE_COL,
    SDF_BLUR_MINMAX,
    SDF_BLUR_COL,
    SDF_UNIFORM_COUNT,
};
const char* const kSDFUniformNames[SDF_UNIFORM_COUNT] = {
    "qw_SDF_DrawGlow",    "qw_SDF_Glow_MinMax", "qw_SDF_Glow_Col", "qw_SDF_DrawOutline", "qw_SDF_Outline_Thresh",
    "qw_SDF_Outline_Col", "qw_SDF_Core_Thresh", "qw_SDF_Core_Col", "qw_SDF_Blur_MinMax", "qw_SDF_Blur_Col",
};

void* g_SDFShaders[3] = {};
int32_t s_sdfUniforms[SDF_UNIFORM_COUNT] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t g_SDFShaderKind = FONT_SDF_SHADER_NONE;
uint32_t s_sdfSavedSamplers[2] = {};

// Thresholds stay strictly inside 0..1, where the shaders' smoothing works.
float SDFLimit(float value) { return std::clamp(value, 0.001f, 0.9999f); }

void SDFColour(uint32_t colour, float alpha, float out[4])
{
    out[0] = static_cast<float>(colour & 0xFF) / 255.0f;
    out[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    out[3] = alpha;
}

void SDFSetUniform(void* shader, SDFUniform uniform, const float* values, int32_t count)
{
    if (s_sdfUniforms[uniform] != -1) Shader_SetUniformValues(shader, s_sdfUniforms[uniform], values, count);
}

}  // namespace

void Font_InitSDFShaders()
{
    for (int32_t kind = 0; kind < 3; ++kind) {
        const int32_t index = Shader_Find(kSDFShaderNames[kind]);
        g_SDFShaders[kind] = index >= 0 ? Shader_GetByIndex(index) : nullptr;
    }
    for (int32_t uniform = 0; uniform < SDF_UNIFORM_COUNT; ++uniform) {
        void* shader = g_SDFShaders[uniform < SDF_BLUR_MINMAX ? FONT_SDF_SHADER_EFFECTS : FONT_SDF_SHADER_BLUR];
        s_sdfUniforms[uniform] = shader != nullptr ? Shader_GetUniform(shader, kSDFUniformNames[uniform]) : -1;
    }
}

int32_t Font_SDFShaderKindFor(const FontEffectParams& params, bool shadowPass)
{
    if (!params.enabled) return FONT_SDF_SHADER_PLAIN;
    return shadowPass && params.dropShadowEnable ? FONT_SDF_SHADER_BLUR : FONT_SDF_SHADER_EFFECTS;
}

FontSDFUniforms Font_SDFUniformsFor(int32_t spread, const FontEffectParams& p)
{
    FontSDFUniforms u{};
    const float k = 1.0f / (2.0f * static_cast<float>(spread));
    const float t = p.thickness;
    u.drawGlow = p.glowEnable ? 1.0f : 0.0f;
    u.glowMinMax[0] = SDFLimit(1.0f - ((t + p.glowEnd) * k + 0.5f));
    u.glowMinMax[1] = SDFLimit(1.0f - ((t + p.glowStart) * k + 0.5f));
    SDFColour(p.glowColour, p.glowAlpha, u.glowColour);
    u.drawOutline = p.outlineEnable ? 1.0f : 0.0f;
    u.outlineThreshold = SDFLimit(1.0f - ((t + p.outlineDistance) * k + 0.5f));
    SDFColour(p.outlineColour, p.outlineAlpha, u.outlineColour);
    u.coreThreshold = SDFLimit(1.0f - (t * k + 0.5f));
    SDFColour(p.coreColour, p.coreAlpha, u.coreColour);
    const float h = p.dropShadowSoftness * 0.5f;
    u.blurMinMax[0] = SDFLimit(1.0f - ((h + t) * k + 0.5f));
    u.blurMinMax[1] = 1.0f - ((t - h) * k + 0.5f);
    SDFColour(p.dropShadowColour, p.dropShadowAlpha, u.blurColour);
    return u;
}

bool Font_UsesSDFEffects(const CFontQW* font, const FontEffectParams* params)
{
    if (font == nullptr || Shader_GetCurrent() != nullptr) return false;
    const FontEffectParams& p = params != nullptr ? *params : font->effects;
    return font->IsSDF() && p.enabled && p.dropShadowEnable;
}

void Font_BeginSDFDraw(CFontQW* font, bool shadowPass, const FontEffectParams* params)
{
    if (font == nullptr) return;
    if (font->IsFreeType() && font->GetSDFSpread() != Font_CurrentSDFSpread())
        Font_SetFreeTypeSpread(font->GetSDFSpread(), font->GetFontName());
    const FontEffectParams& p = params != nullptr ? *params : font->effects;
    if (Shader_GetCurrent() != nullptr) return;  // a user shader replaces the SDF shaders
    const int32_t kind = Font_SDFShaderKindFor(p, shadowPass);
    void* shader = g_SDFShaders[kind];
    if (shader == nullptr || g_SDFShaderKind != FONT_SDF_SHADER_NONE) return;
    Shader_SetPending(shader);
    Shader_Apply();
    const FontSDFUniforms u = Font_SDFUniformsFor(font->GetSDFSpread(), p);
    if (kind == FONT_SDF_SHADER_EFFECTS) {
        SDFSetUniform(shader, SDF_DRAW_GLOW, &u.drawGlow, 1);
        SDFSetUniform(shader, SDF_GLOW_MINMAX, u.glowMinMax, 2);
        SDFSetUniform(shader, SDF_GLOW_COL, u.glowColour, 4);
        SDFSetUniform(shader, SDF_DRAW_OUTLINE, &u.drawOutline, 1);
        SDFSetUniform(shader, SDF_OUTLINE_THRESH, &u.outlineThreshold, 1);
        SDFSetUniform(shader, SDF_OUTLINE_COL, u.outlineColour, 4);
        SDFSetUniform(shader, SDF_CORE_THRESH, &u.coreThreshold, 1);
        SDFSetUniform(shader, SDF_CORE_COL, u.coreColour, 4);
    } else if (kind == FONT_SDF_SHADER_BLUR) {
        SDFSetUniform(shader, SDF_BLUR_MINMAX, u.blurMinMax, 2);
        SDFSetUniform(shader, SDF_BLUR_COL, u.blurColour, 4);
    }
    const int32_t stage = Shader_GetTextureStage(shader);
    for (int32_t samplerKind = 0; samplerKind < 2; ++samplerKind) {
        s_sdfSavedSamplers[samplerKind] = g_RenderStateManager.GetSamplerState(stage, samplerKind);
        g_RenderStateManager.SetSamplerState(stage, samplerKind, 1);
    }
    g_SDFShaderKind = kind;
}

void Font_EndSDFDraw()
{
    if (g_SDFShaderKind == FONT_SDF_SHADER_NONE) return;
    const int32_t stage = Shader_GetTextureStage(g_SDFShaders[g_SDFShaderKind]);
    for (int32_t samplerKind = 0; samplerKind < 2; ++samplerKind)
        g_RenderStateManager.SetSamplerState(stage, samplerKind, s_sdfSavedSamplers[samplerKind]);
    Shader_SetPending(static_cast<void*>(nullptr));
    Shader_Apply();
    g_SDFShaderKind = FONT_SDF_SHADER_NONE;
}

int32_t Font_CurrentSDFShaderKind() { return g_SDFShaderKind; }

void CFontQW::SetSDF(bool on)
{
    if (!IsFreeType()) return;
    sdf = on;
    if (glyphCache.sdf != on) {
        glyphCache.sdf = on;
        glyphCache.Reset();
    }
}

void CFontQW::SetSDFSpread(int32_t spread)
{
    if (!IsFreeType()) return;
    sdfSpread = spread;
    if (glyphCache.spread != spread) {
        glyphCache.spread = spread;
        if (glyphCache.sdf) glyphCache.Reset();
    }
}
