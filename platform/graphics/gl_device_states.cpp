// Samplers and the blend, depth-stencil and rasterizer state objects. GL has
// no immutable state objects: a handle names a description, and binding it
// sets the GL state it describes.
#include "platform/graphics/gl_device.h"

namespace {

constexpr GLenum kTextureMaxAnisotropy = 0x84FE;

// A factor missing from the list becomes GL_ZERO, so that side adds nothing to the blend. The two
// BLEND_FACTOR cases use GL's constant blend colour, which is separate state that ApplyBlend does
// not set.
GLenum BlendToGL(uint8_t factor)
{
    switch (factor) {
    case BLEND_ONE: return GL_ONE;
    case BLEND_SRC_COLOR: return GL_SRC_COLOR;
    case BLEND_INV_SRC_COLOR: return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRC_ALPHA: return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA: return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DEST_ALPHA: return GL_DST_ALPHA;
    case BLEND_INV_DEST_ALPHA: return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DEST_COLOR: return GL_DST_COLOR;
    case BLEND_INV_DEST_COLOR: return GL_ONE_MINUS_DST_COLOR;
    case BLEND_SRC_ALPHA_SAT: return GL_SRC_ALPHA_SATURATE;
    case BLEND_BLEND_FACTOR: return GL_CONSTANT_COLOR;
    case BLEND_INV_BLEND_FACTOR: return GL_ONE_MINUS_CONSTANT_COLOR;
    default: return GL_ZERO;
    }
}

// Serves the depth and the stencil test alike. A value missing from the list passes every pixel.
GLenum ComparisonToGL(uint8_t comparison)
{
    switch (comparison) {
    case COMPARISON_NEVER: return GL_NEVER;
    case COMPARISON_LESS: return GL_LESS;
    case COMPARISON_EQUAL: return GL_EQUAL;
    case COMPARISON_LESS_EQUAL: return GL_LEQUAL;
    case COMPARISON_GREATER: return GL_GREATER;
    case COMPARISON_NOT_EQUAL: return GL_NOTEQUAL;
    case COMPARISON_GREATER_EQUAL: return GL_GEQUAL;
    default: return GL_ALWAYS;
    }
}

// The names cross over: GL's plain GL_INCR and GL_DECR are the clamping ones. At a stencil value
// of 255, STENCIL_OP_INCR_SAT stays at 255 and STENCIL_OP_INCR wraps to 0.
GLenum StencilOpToGL(uint8_t op)
{
    switch (op) {
    case STENCIL_OP_ZERO: return GL_ZERO;
    case STENCIL_OP_REPLACE: return GL_REPLACE;
    case STENCIL_OP_INCR_SAT: return GL_INCR;
    case STENCIL_OP_DECR_SAT: return GL_DECR;
    case STENCIL_OP_INVERT: return GL_INVERT;
    case STENCIL_OP_INCR: return GL_INCR_WRAP;
    case STENCIL_OP_DECR: return GL_DECR_WRAP;
    default: return GL_KEEP;
    }
}

// The result always names a mipmapped filter. A texture of one level still samples properly,
// because CreateTexture caps GL_TEXTURE_MAX_LEVEL at the levels it has.
GLint MinFilter(const SamplerDesc& desc)
{
    if (desc.minLinear) return desc.mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    return desc.mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

}  // namespace

// An anisotropic description overrides its own min, mag and mip choices with linear ones.
SamplerHandle GLRenderDevice::CreateSampler(const SamplerDesc& desc)
{
    GLuint sampler = 0;
    m_gl.glGenSamplers(1, &sampler);
    const bool anisotropic = desc.anisotropic;
    m_gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, anisotropic ? GL_LINEAR_MIPMAP_LINEAR : MinFilter(desc));
    m_gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, anisotropic || desc.magLinear ? GL_LINEAR : GL_NEAREST);
    m_gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, desc.clampU ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    m_gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, desc.clampV ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    m_gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    m_gl.glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, desc.minLod);
    m_gl.glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, desc.maxLod);
    m_gl.glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, desc.lodBias);
    // The parameter is set only where the device has anisotropic filtering. GL rejects values
    // below 1, so a description asking for 0 gets 1, and 1 is also what turns the filtering off
    // for other samplers.
    if (m_anisotropy)
        m_gl.glSamplerParameterf(
            sampler, kTextureMaxAnisotropy,
            anisotropic ? static_cast<float>(desc.maxAnisotropy < 1 ? 1 : desc.maxAnisotropy) : 1.0f);
    // An id of 0 means the table did not take the sampler. The GL object is then deleted here, as
    // no handle would be left to destroy it by.
    const uint32_t id = m_samplers.Add(sampler);
    if (id == 0) m_gl.glDeleteSamplers(1, &sampler);
    return SamplerHandle{id};
}

void GLRenderDevice::DestroySampler(SamplerHandle handle)
{
    GLuint* sampler = m_samplers.Get(handle.id);
    if (sampler == nullptr) return;
    // The pointer leads into the table's entry, so the GL name is deleted before the entry is
    // removed.
    m_gl.glDeleteSamplers(1, sampler);
    m_samplers.Remove(handle.id);
}

void GLRenderDevice::SetTexture(int32_t stage, TextureHandle handle)
{
    if (stage < 0 || stage >= RENDER_MAX_STAGES) return;
    // Sampling needs the picture in the texture itself, so one living on the back buffer is copied
    // over first.
    if (handle.id == m_standIn && handle.id != 0) EndStandIn();
    // Sampling reads the old picture, so it counts as a use before the clear and not as an
    // overwrite.
    DroppedBeforeUse(handle.id, false);
    GLTexture* texture = m_textures.Get(handle.id);
    // This must come before the stage's unit is made active: making storage switches to the spare
    // unit, and the bind below would otherwise land there.
    MakeStorage(texture);
    m_gl.glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    // A multisampled target cannot be sampled, as on the API the code was
    // written for: it reads as no texture until it is resolved.
    if (texture != nullptr && texture->target == GL_TEXTURE_2D)
        m_gl.glBindTexture(GL_TEXTURE_2D, texture->name);
    else
        m_gl.glBindTexture(GL_TEXTURE_2D, 0);
}

void GLRenderDevice::SetSampler(int32_t stage, SamplerHandle handle)
{
    if (stage < 0 || stage >= RENDER_MAX_STAGES) return;
    const GLuint* sampler = m_samplers.Get(handle.id);
    // With sampler 0 bound, GL falls back on the texture's own filter and wrap settings, which
    // CreateTexture gives it.
    m_gl.glBindSampler(static_cast<GLuint>(stage), sampler != nullptr ? *sampler : 0);
}

BlendStateHandle GLRenderDevice::CreateBlendState(const BlendDesc& desc) { return {m_blendStates.Add(desc)}; }
DepthStencilStateHandle GLRenderDevice::CreateDepthStencilState(const DepthStencilDesc& desc)
{
    return {m_depthStencilStates.Add(desc)};
}
RasterizerStateHandle GLRenderDevice::CreateRasterizerState(const RasterizerDesc& desc)
{
    return {m_rasterizerStates.Add(desc)};
}
// Destroying a state that is in use changes nothing on screen: the Apply methods keep a copy of
// the description, not the handle.
void GLRenderDevice::DestroyBlendState(BlendStateHandle state) { m_blendStates.Remove(state.id); }
void GLRenderDevice::DestroyDepthStencilState(DepthStencilStateHandle state) { m_depthStencilStates.Remove(state.id); }
void GLRenderDevice::DestroyRasterizerState(RasterizerStateHandle state) { m_rasterizerStates.Remove(state.id); }

// An unknown handle sets the default description, so a caller can go back to defaults without
// making a state for them.
void GLRenderDevice::SetBlendState(BlendStateHandle state)
{
    const BlendDesc* desc = m_blendStates.Get(state.id);
    ApplyBlend(desc != nullptr ? *desc : BlendDesc{});
}

void GLRenderDevice::SetDepthStencilState(DepthStencilStateHandle state, uint8_t reference)
{
    const DepthStencilDesc* desc = m_depthStencilStates.Get(state.id);
    ApplyDepthStencil(desc != nullptr ? *desc : DepthStencilDesc{}, reference);
}

void GLRenderDevice::SetRasterizerState(RasterizerStateHandle state)
{
    const RasterizerDesc* desc = m_rasterizerStates.Get(state.id);
    ApplyRasterizer(desc != nullptr ? *desc : RasterizerDesc{});
}

void GLRenderDevice::ApplyBlend(const BlendDesc& desc)
{
    if (desc.enable)
        m_gl.glEnable(GL_BLEND);
    else
        m_gl.glDisable(GL_BLEND);
    m_gl.glBlendFuncSeparate(BlendToGL(desc.srcColour), BlendToGL(desc.dstColour), BlendToGL(desc.srcAlpha),
                             BlendToGL(desc.dstAlpha));
    // Bits 1, 2, 4 and 8 are red, green, blue and alpha: a mask of 7 writes the colour and leaves
    // alpha as it was.
    m_gl.glColorMask((desc.writeMask & 1) != 0, (desc.writeMask & 2) != 0, (desc.writeMask & 4) != 0,
                     (desc.writeMask & 8) != 0);
    // Clears and copies open the colour mask for themselves and restore it from this copy, so it
    // must match what GL was last given.
    m_blend = desc;
}

void GLRenderDevice::ApplyDepthStencil(const DepthStencilDesc& desc, uint8_t reference)
{
    // GL skips depth writes with the test off; the API modelled here does
    // too, so the two agree without help.
    if (desc.depthEnable)
        m_gl.glEnable(GL_DEPTH_TEST);
    else
        m_gl.glDisable(GL_DEPTH_TEST);
    m_gl.glDepthMask(desc.depthWrite ? GL_TRUE : GL_FALSE);
    m_gl.glDepthFunc(ComparisonToGL(desc.depthFunc));
    if (desc.stencilEnable)
        m_gl.glEnable(GL_STENCIL_TEST);
    else
        m_gl.glDisable(GL_STENCIL_TEST);
    m_gl.glStencilFunc(ComparisonToGL(desc.stencilFunc), reference, desc.stencilReadMask);
    m_gl.glStencilOp(StencilOpToGL(desc.stencilFail), StencilOpToGL(desc.stencilDepthFail),
                     StencilOpToGL(desc.stencilPass));
    m_gl.glStencilMask(desc.stencilWriteMask);
    // Clear puts the depth and stencil write masks back from this copy, and StandInBeforeWrite
    // looks here to see whether either test is on.
    m_depthStencil = desc;
    m_stencilReference = reference;
}

void GLRenderDevice::ApplyRasterizer(const RasterizerDesc& desc)
{
    m_gl.glPolygonMode(GL_FRONT_AND_BACK, desc.wireframe ? GL_LINE : GL_FILL);
    // Any other cull value draws both sides. Which winding counts as the front is not decided here
    // but in ApplyTargetOrientation, since it can depend on the target.
    if (desc.cull == CULL_FRONT || desc.cull == CULL_BACK) {
        m_gl.glEnable(GL_CULL_FACE);
        m_gl.glCullFace(desc.cull == CULL_FRONT ? GL_FRONT : GL_BACK);
    } else {
        m_gl.glDisable(GL_CULL_FACE);
    }
    // This only switches the test. The box comes from ApplyViewportAndScissor or SetScissor.
    if (desc.scissor)
        m_gl.glEnable(GL_SCISSOR_TEST);
    else
        m_gl.glDisable(GL_SCISSOR_TEST);
    // Code that turns the scissor test off for a clear or a blit reads this copy to know whether
    // to turn it on again.
    m_rasterizer = desc;
}
