// A filter around a layer's drawing. "layer_begin" of a single-layer filter
// sends the layer's drawing into a temporary surface with the view of the
// real target; "layer_end" draws the source (that surface, or for any other
// filter the whole target drawn so far) through the filter's shader as one
// quad over the clip space, into the target (single-layer, premultiplied) or
// into a temporary surface that then replaces the target's pixels.
#include <algorithm>
#include <cstring>
#include <vector>

#include "runner/core/error/error_context.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/effects/fx_hooks.h"
#include "runner/gfx/effects/fx_info.h"
#include "runner/gfx/effects/fx_objects.h"
#include "runner/gfx/effects/fx_surfaces.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/shader/shader.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_pages.h"

namespace {

// The graphics layer's y sign: render-target space is not flipped here.
constexpr float kYSign = 1.0f;

constexpr uint32_t kBlendOne = 2, kBlendSrcAlpha = 5, kBlendInvSrcAlpha = 6, kBlendInvDestAlpha = 8;

constexpr int32_t kDrawEvent = 8;

// Draw begin, draw end and the GUI passes call the methods too; a filter acts
// only in the draw event proper.
bool FilterDraw_InDrawEvent() { return g_CurrentEvent.type == kDrawEvent && g_CurrentEvent.subtype == 0; }

bool FilterDraw_SingleLayer(FilterHost* host)
{
    // A missing or unset flag means whole-target mode. Only the layer begin asks this; the layer
    // end goes by m_tempSurface, so changing the flag between the two cannot mismatch them.
    const RValue* flag = OVObjectBase_FindMember(host, "qwAffectsSingleLayerOnly");
    return flag != nullptr && RValue_Kind(flag) != VALUE_UNSET && RValue_ToBool(flag);
}

// The default camera takes the view and projection and is applied; without
// cameras the matrices are set directly (the projection as the camera would
// hand it on, y flipped).
void FilterDraw_ApplyView(const float view[16], const float projection[16])
{
    if (g_FxHooks.applyDefaultCamera != nullptr) {
        g_FxHooks.applyDefaultCamera(view, projection);
        return;
    }
    float flipped[16];
    std::memcpy(flipped, projection, sizeof flipped);
    // Negates elements 1, 5, 9 and 13. The layer begin already negated them in the saved
    // projection, so the device gets the original signs back. World is passed as null here because
    // both callers set it just before.
    for (int row = 0; row < 4; ++row) flipped[row * 4 + 1] = -flipped[row * 4 + 1];
    Graphics::SetMatrices(nullptr, view, flipped);
}

void FilterDraw_Uniform2(int32_t uniform, float a, float b)
{
    // A negative index stands for a uniform that is not there to be set.
    if (uniform >= 0) Shader_SetUniformFloatValues(uniform, 2, a, b, 0.0f, 0.0f);
}

// Zero instead of a division by zero for an empty size; a width of 256 gives 0.00390625.
float FilterDraw_Inverse(int32_t size) { return size > 0 ? 1.0f / static_cast<float>(size) : 0.0f; }

// One parameter's value from the host's member of its name.
void FilterDraw_Parameter(FilterHost* host, size_t index, double seconds)
{
    // Parameters and the host's uniform arrays run in parallel, so index must be the position in
    // the description.
    const FX_Param& param = host->m_pInfo->parameters[index];
    const int32_t uniform = host->m_pParamUniforms[index];
    const RValue* value = OVObjectBase_FindMember(host, param.name.c_str());
    if (value == nullptr || RValue_Kind(value) == VALUE_UNSET || uniform < 0) return;
    const bool array = RValue_Kind(value) == VALUE_ARRAY && value->arr != nullptr;
    // A single value is treated as an array of one, pointing at the member itself, so the branches
    // below need only one loop.
    const int32_t count = array ? value->arr->m_length : 1;
    const RValue* items = array ? value->arr->m_pItems : value;
    if (param.type == FX_PARAM_FLOAT) {
        std::vector<float> floats(static_cast<size_t>(count));
        // Time modulation is applied here to the value being sent, while the host's member keeps
        // the unmodulated number.
        for (int32_t i = 0; i < count; ++i)
            floats[i] =
                FX_ModulatedValue(static_cast<float>(RValue_ToReal(&items[i])), param.timeModulation, seconds);
        Shader_SetUniformF(uniform, count, floats.data());
    } else if (param.type == FX_PARAM_INT || param.type == FX_PARAM_BOOL) {
        std::vector<int32_t> ints(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) ints[i] = Real_TruncateToInt32(RValue_ToReal(&items[i]));
        Shader_SetUniformI(uniform, count, ints.data());
    } else if (param.type == FX_PARAM_SAMPLER) {
        int32_t texture = -1, width = 0, height = 0;
        // Only the first item counts for a sampler. It is the sprite index that StoredValue wrote,
        // or one a script assigned since; when the hook refuses it, the texture and sampler states
        // stay as they are.
        const auto sprite = Real_TruncateToInt32(RValue_ToReal(items));
        if (g_FxHooks.samplerSprite == nullptr || !g_FxHooks.samplerSprite(sprite, &texture, &width, &height))
            return;
        // For samplers the uniform index also serves as the texture stage, here and in the sampler
        // states below.
        Graphics::SetTexture(uniform, GR_Texture_GetDeviceTexture(texture));
        FilterDraw_Uniform2(host->m_pParamDimensions[index], static_cast<float>(width), static_cast<float>(height));
        FilterDraw_Uniform2(host->m_pParamTexelSizes[index], FilterDraw_Inverse(width), FilterDraw_Inverse(height));
        RenderStateManager& states = g_RenderStateManager;
        const uint32_t address = param.repeat ? 0u : 1u;
        states.SetSamplerState(uniform, SS_ADDRESSU, address);
        states.SetSamplerState(uniform, SS_ADDRESSV, address);
        const uint32_t filter = param.filter ? 1u : 0u;
        states.SetSamplerState(uniform, SS_MINFILTER, filter);
        states.SetSamplerState(uniform, SS_MAGFILTER, filter);
    }
}

// The source surface as one quad over the whole clip space.
void FilterDraw_Quad(int32_t surface, int32_t width, int32_t height)
{
    g_GR_Depth = 0.0f;
    // The scale maps the surface's pixels onto the two-unit clip space: a width of 640 times 2/640
    // spans -1 to 1, and the negative y scale runs from 1 at the top down to -1.
    GR_Surface_DrawExt(surface, -1.0f, 1.0f, 2.0f / static_cast<float>(width), -2.0f / static_cast<float>(height),
                       0.0f, 0xFFFFFF, 1.0f);
    // Draws at once, before the caller changes the shader, target or states or releases the
    // surface.
    Graphics::Flush();
}

void FilterDraw_Identity()
{
    // With all three matrices at identity, the quad's coordinates are clip-space positions,
    // whatever the view was.
    float identity[16];
    Matrix_Identity(identity);
    Graphics::SetMatrices(identity, identity, identity);
}

}  // namespace

void FX_FilterLayerBegin(FilterHost* host, int32_t /*argc*/, RValue* /*args*/)
{
    if (host == nullptr || !FilterDraw_InDrawEvent() || !FilterDraw_SingleLayer(host)) return;
    if (host->m_tempSurface >= 0) return;  // already open: an unbalanced begin
    const int32_t target = GR_Surface_GetTarget();
    // Without a surface target the layer would go to the back buffer, so its size is taken
    // instead.
    const int32_t width = target >= 0 ? GR_Surface_GetWidth(target) : g_GraphicsDevice.backBufferWidth;
    const int32_t height = target >= 0 ? GR_Surface_GetHeight(target) : g_GraphicsDevice.backBufferHeight;
    const int32_t temp = FX_AcquireTempSurface(width, height);
    if (temp < 0) return;
    Graphics::GetMatrix(MATRIX_WORLD, host->m_savedWorld);
    Graphics::GetMatrix(MATRIX_VIEW, host->m_savedView);
    float projection[16];
    Graphics::GetMatrix(MATRIX_PROJECTION, projection);
    std::memcpy(host->m_savedProjection, projection, sizeof projection);
    // Stored with y negated, which is the form FilterDraw_ApplyView expects.
    if (kYSign > 0.0f)
        for (int row = 0; row < 4; ++row) host->m_savedProjection[row * 4 + 1] = -projection[row * 4 + 1];
    // Pending drawing belongs to the old target and must reach it before the switch.
    Graphics::Flush();
    if (!GR_Surface_SetTarget(0, temp)) {
        FX_ReleaseTempSurface(temp);
        return;
    }
    // Set only once the target has really been switched. A value of 0 or more marks the layer as
    // open and tells the layer end to run in single-layer mode.
    host->m_tempSurface = temp;
    // The surface starts out empty, so pixels the layer never touches stay at zero and let the
    // target show through when it is blended back.
    Graphics::Clear(0, 1.0f, 0, 1);
    Graphics::SetMatrix(MATRIX_WORLD, host->m_savedWorld);
    FilterDraw_ApplyView(host->m_savedView, host->m_savedProjection);
    RenderStateManager& states = g_RenderStateManager;
    // Matched by the first PopStates in FX_FilterLayerEnd, which runs only when m_tempSurface is
    // set.
    states.PushStates();
    // Ordinary alpha blending onto the empty surface already multiplies colour by alpha, but would
    // compute alpha wrongly for later compositing. These factors accumulate coverage instead:
    // source alpha 0.5 over stored 0.5 gives 0.5 * 0.5 + 0.5 = 0.75, where the ordinary factors
    // give 0.5. Other blend modes are left alone.
    if (states.GetRenderState(RS_SEPALPHAENABLE) == 0 && states.GetRenderState(RS_SRCBLEND) == kBlendSrcAlpha &&
        states.GetRenderState(RS_DESTBLEND) == kBlendInvSrcAlpha) {
        states.SetRenderState(RS_SEPALPHAENABLE, 1);
        states.SetRenderState(RS_SRCBLENDALPHA, kBlendInvDestAlpha);
        states.SetRenderState(RS_DESTBLENDALPHA, kBlendOne);
    }
}

void FX_FilterLayerEnd(FilterHost* host, int32_t /*argc*/, RValue* /*args*/)
{
    if (host == nullptr || !FilterDraw_InDrawEvent()) return;
    int32_t source = GR_Surface_GetTarget();
    // A whole-target filter reads the target as a texture, so it needs a surface; drawing straight
    // to the back buffer is left unfiltered. An open single layer passes, as its temporary surface
    // is the target.
    if (source < 0) return;
    const bool single = host->m_tempSurface >= 0;
    RenderStateManager& states = g_RenderStateManager;
    if (single) {
        // The layer's last drawing must go out while its own states and surface are still in
        // force, so this comes before the pop and the target reset.
        Graphics::Flush();
        states.PopStates(true);
        GR_Surface_ResetTarget();
        // Puts back the matrices from the layer begin, so those read and saved further down are
        // the real target's own.
        Graphics::SetMatrix(MATRIX_WORLD, host->m_savedWorld);
        FilterDraw_ApplyView(host->m_savedView, host->m_savedProjection);
        source = host->m_tempSurface;
    }
    const int32_t width = GR_Surface_GetWidth(source);
    const int32_t height = GR_Surface_GetHeight(source);
    int32_t temp = -1;
    if (!single) {
        // The source is also the target here, so the shader's output needs a surface of its own.
        temp = FX_AcquireTempSurface(width, height);
        if (temp < 0) return;
    }

    // Shader, states, matrices and depth are saved from here on and restored at the end of the
    // function; a return added in between would leak them into later drawing.
    ShaderRecord* savedShader = g_CurrentShader;
    Graphics::Flush();
    states.PushStates();
    float world[16], view[16], projection[16];
    Graphics::GetMatrix(MATRIX_WORLD, world);
    Graphics::GetMatrix(MATRIX_VIEW, view);
    Graphics::GetMatrix(MATRIX_PROJECTION, projection);
    const float savedDepth = g_GR_Depth;
    float camX = 0.0f, camY = 0.0f;
    if (g_FxHooks.cameraViewPosition != nullptr) g_FxHooks.cameraViewPosition(&camX, &camY);

    if (!single) GR_Surface_SetTarget(0, temp);
    Shader_SetPending(Shader_Get(host->m_shader));
    Shader_Apply();
    states.SetRenderState(RS_ZTESTENABLE, 0);
    states.SetRenderState(RS_ZWRITEENABLE, 0);
    // With blending off the quad overwrites what is below it, as whole-target mode needs;
    // single-layer mode turns it on again before its quad.
    states.SetRenderState(RS_BLENDENABLE, 0);
    states.SetRenderState(RS_COLORWRITEENABLE, 0xF);
    states.SetRenderState(RS_CULLMODE, 0);
    FilterDraw_Identity();

    // The elapsed time is divided by a million, so 2500000 becomes 2.5 seconds.
    const double seconds = static_cast<double>(host->m_elapsed) / 1000000.0;
    const int32_t* u = host->m_uniforms;
    if (u[FILTER_UNIFORM_VTIME] >= 0)
        Shader_SetUniformFloatValues(u[FILTER_UNIFORM_VTIME], 1, static_cast<float>(seconds), 0, 0, 0);
    if (u[FILTER_UNIFORM_PTIME] >= 0)
        Shader_SetUniformFloatValues(u[FILTER_UNIFORM_PTIME], 1, static_cast<float>(seconds), 0, 0, 0);
    FilterDraw_Uniform2(u[FILTER_UNIFORM_SURFACE_DIMENSIONS], static_cast<float>(width), static_cast<float>(height));
    FilterDraw_Uniform2(u[FILTER_UNIFORM_SURFACE_TEXEL_SIZE], FilterDraw_Inverse(width), FilterDraw_Inverse(height));
    FilterDraw_Uniform2(u[FILTER_UNIFORM_CAM_OFFSET], camX, camY);
    if (u[FILTER_UNIFORM_PREMULTIPLY_ALPHA] >= 0)
        Shader_SetUniformFloatValues(u[FILTER_UNIFORM_PREMULTIPLY_ALPHA], 1, single ? 1.0f : 0.0f, 0, 0, 0);
    for (size_t i = 0; i < host->m_pInfo->parameters.size(); ++i) FilterDraw_Parameter(host, i, seconds);

    if (single) {
        // Premultiplied alpha: the surface's colours already carry their alpha.
        states.SetRenderState(RS_BLENDENABLE, 1);
        // The result is source + target * (1 - alpha): a premultiplied 0.3 with alpha 0.5 over 0.8
        // gives 0.7. Multiplying by source alpha here would darken the layer twice.
        states.SetRenderState(RS_SEPALPHAENABLE, 0);
        states.SetRenderState(RS_SRCBLEND, kBlendOne);
        states.SetRenderState(RS_DESTBLEND, kBlendInvSrcAlpha);
        states.SetRenderState(RS_SRCBLENDALPHA, kBlendOne);
        states.SetRenderState(RS_DESTBLENDALPHA, kBlendInvSrcAlpha);
    }
    FilterDraw_Quad(source, width, height);

    if (!single) {
        // The processed picture replaces the target's pixels (blending is off).
        GR_Surface_ResetTarget();
        // The second pass is a plain copy, so the filter's shader must be off or it would be
        // applied twice.
        Shader_SetPending(static_cast<ShaderRecord*>(nullptr));
        Shader_Apply();
        FilterDraw_Identity();
        FilterDraw_Quad(temp, width, height);
        FX_ReleaseTempSurface(temp);
    } else {
        FX_ReleaseTempSurface(host->m_tempSurface);
        // Closes the layer; without this the next begin would take it for still open and return.
        host->m_tempSurface = -1;
    }
    states.PopStates(true);
    Shader_SetPending(savedShader);
    Shader_Apply();
    g_GR_Depth = savedDepth;
    Graphics::SetMatrices(world, view, projection);
}
