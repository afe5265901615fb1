/*
 * Answers the drawing calls by bookkeeping alone: creation checks its arguments and takes an id
 * from one shared handle table, destruction gives the id back through Release, and clears,
 * presents, viewports and scissors are recorded in public fields for a test to read. No pixel or
 * buffer contents are stored, so read-back is always zeros. The two built-in programs are tracked
 * in the constructor and outlast any attempt to destroy them. A test can queue present results
 * beforehand to make the code above meet chosen failures.
 */
#include "platform/graphics/render_device_null.h"

#include <cstring>

NullRenderDevice::NullRenderDevice()
{
    m_info.name = "null";
    m_info.maxTextureSize = 16384;
    m_info.nativeClipDepth = true;
    m_builtins[0] = Track(Kind::Program);
    m_builtins[1] = Track(Kind::Program);
}

// The kind is compared before the removal because all resources share one table: a buffer's id
// passed to DestroyTexture leaves the buffer in place and returns false.
bool NullRenderDevice::Release(uint32_t id, Kind kind)
{
    const Kind* held = m_handles.Get(id);
    return held != nullptr && *held == kind && m_handles.Remove(id);
}

void NullRenderDevice::DestroyTexture(TextureHandle texture)
{
    // The count drops only on a real release, so destroying a texture twice or destroying none
    // cannot push it below the number alive.
    if (Release(texture.id, Kind::Texture)) --liveTextures;
}

void NullRenderDevice::DestroyProgram(ProgramHandle program)
{
    // The built-in programs last as long as the device.
    if (program.id == m_builtins[0] || program.id == m_builtins[1]) return;
    Release(program.id, Kind::Program);
}

RenderDevice* RenderDevice_CreateNull() { return new NullRenderDevice(); }

int32_t NullRenderDevice::MultisampleQualityLevels(RenderFormat, int32_t samples)
{
    // Whatever a driver at least offers: no multisampling.
    return samples == 1 ? 1 : 0;
}

RenderResult NullRenderDevice::ResizeSwapChain(int32_t width, int32_t height)
{
    // A refused size leaves the previous one standing; until the first accepted call the size
    // reads 0 x 0.
    if (width <= 0 || height <= 0) return RENDER_ERROR_INVALID_ARG;
    m_swapWidth = width;
    m_swapHeight = height;
    return RENDER_OK;
}

void NullRenderDevice::GetSwapChainSize(int32_t* width, int32_t* height) const
{
    *width = m_swapWidth;
    *height = m_swapHeight;
}

RenderResult NullRenderDevice::Present(int32_t interval)
{
    // Counted before the queued result is looked at, so a present that reports failure still
    // counts.
    ++presents;
    lastInterval = interval;
    if (presentResults.empty()) return RENDER_OK;
    const RenderResult result = presentResults.front();
    presentResults.pop_front();
    return result;
}

TextureHandle NullRenderDevice::CreateTexture(const TextureDesc& desc, RenderResult* result)
{
    // The limit itself is allowed: 16384 wide passes, 16385 fails. D24S8 is refused because
    // depth-stencil targets come from CreateDepthStencil.
    const bool bad = desc.width <= 0 || desc.height <= 0 || desc.width > m_info.maxTextureSize ||
                     desc.height > m_info.maxTextureSize || desc.format == RenderFormat::D24S8;
    if (result != nullptr) *result = bad ? RENDER_ERROR_INVALID_ARG : RENDER_OK;
    if (bad) return {};
    ++liveTextures;
    return TextureHandle{Track(Kind::Texture)};
}

DepthStencilHandle NullRenderDevice::CreateDepthStencil(int32_t width, int32_t height, int32_t samples,
                                                        RenderResult* result)
{
    const bool bad = width <= 0 || height <= 0 || samples < 1;
    if (result != nullptr) *result = bad ? RENDER_ERROR_INVALID_ARG : RENDER_OK;
    return bad ? DepthStencilHandle{} : DepthStencilHandle{Track(Kind::DepthStencil)};
}

void NullRenderDevice::Clear(uint32_t flags, const float colour[4], float, uint8_t)
{
    ++clears;
    // The colour is read only when its flag is set, so a depth-only clear may pass null and keeps
    // the last recorded colour. ClearTexture arrives here too and counts as a clear.
    if ((flags & CLEAR_COLOUR) != 0) std::memcpy(lastClearColour, colour, sizeof lastClearColour);
}

void NullRenderDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float, float)
{
    viewport[0] = x;
    viewport[1] = y;
    viewport[2] = width;
    viewport[3] = height;
    // Resets any narrowing left by an earlier SetScissor.
    scissor[0] = x;
    scissor[1] = y;
    scissor[2] = width;
    scissor[3] = height;
}

void NullRenderDevice::SetScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    scissor[0] = x;
    scissor[1] = y;
    scissor[2] = width;
    scissor[3] = height;
}

BufferHandle NullRenderDevice::CreateBuffer(const BufferDesc& desc, RenderResult* result)
{
    if (result != nullptr) *result = desc.size == 0 ? RENDER_ERROR_INVALID_ARG : RENDER_OK;
    return desc.size == 0 ? BufferHandle{} : BufferHandle{Track(Kind::Buffer)};
}

ProgramHandle NullRenderDevice::CreateProgram(const ProgramSource& source, const char** errorText, RenderResult* result)
{
    const bool bad = source.vertex == nullptr || source.pixel == nullptr;
    // The text is a literal, so the caller must not free it.
    if (errorText != nullptr) *errorText = bad ? "a program needs both stages" : nullptr;
    if (result != nullptr) *result = bad ? RENDER_ERROR_FAIL : RENDER_OK;
    return bad ? ProgramHandle{} : ProgramHandle{Track(Kind::Program)};
}

ProgramHandle NullRenderDevice::GetBuiltinProgram(BuiltinProgram which)
{
    return ProgramHandle{m_builtins[which == BuiltinProgram::Colour ? 0 : 1]};
}

RenderResult NullRenderDevice::ReadPixels(TextureHandle, int32_t, int32_t, int32_t width, int32_t height, void* out,
                                          int32_t pitch)
{
    if (width <= 0 || height <= 0 || out == nullptr) return RENDER_ERROR_INVALID_ARG;
    if (pitch == 0) pitch = width * 4;
    // Padding is zeroed as well, so the memory must hold pitch times height bytes: 10 x 4 pixels
    // at pitch 64 writes 256, at pitch 0 it writes 160.
    std::memset(out, 0, static_cast<size_t>(pitch) * static_cast<size_t>(height));
    return RENDER_OK;
}
