// The back buffer standing in for a texture (see RenderDevice::
// StandInForTexture). On a software rasteriser a texture drawn into and then
// copied onto the window in the same frame makes the driver finish the frame
// before the copy, so its rasterising no longer overlaps the next frame's set-
// up; drawn straight on the back buffer, the frame needs no copy at all. The
// back buffer lights the same pixels as the texture (exactBackBuffer) and has
// its format, so the texture's picture can live there until something needs
// the texture itself. Where a present keeps the back buffer's picture
// (keptBackBuffer) it lives there over presents too; elsewhere a present
// copies it into the texture first, unless the caller has said the texture
// is cleared whole before its next use (DropStandInAtPresent); a use of the
// texture before that clear is noted for the caller
// (TakeDroppedPictureUse).
#include "platform/graphics/gl_device.h"

namespace {

// Waiting for a frame the driver has been given: long enough for any frame,
// short enough that a driver that never signals does not hang the game.
constexpr GLuint64 kPresentWaitNanoseconds = 2000000000ull;

}  // namespace

// The default framebuffer must hold what an RGBA8 texture holds: eight bits
// a channel, alpha included (blending reads it), one sample, no depth or
// stencil that a texture target lacks.
bool GLRenderDevice::BackBufferFitsStandIn()
{
    if (m_backBufferFits >= 0) return m_backBufferFits != 0;
    while (m_gl.glGetError() != GL_NO_ERROR) {
    }
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bool fits = true;
    const GLenum channels[] = {GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE,
                               GL_FRAMEBUFFER_ATTACHMENT_BLUE_SIZE, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE};
    for (GLenum channel : channels) {
        GLint bits = 0;
        m_gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, channel, &bits);
        fits = fits && bits == 8;
    }
    GLint value = 0;
    m_gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING,
                                               &value);
    // An sRGB back buffer stores what a texture stores while sRGB writes
    // stay off, as the device keeps them.
    fits = fits && (value == GL_LINEAR || value == GL_SRGB);
    for (GLenum attachment : {GL_DEPTH, GL_STENCIL}) {
        value = GL_NONE;
        m_gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                   &value);
        if (value != GL_NONE) {
            GLint bits = 0;
            m_gl.glGetFramebufferAttachmentParameteriv(
                GL_FRAMEBUFFER, attachment,
                attachment == GL_DEPTH ? GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE : GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE,
                &bits);
            fits = fits && bits == 0;
        }
    }
    value = 0;
    m_gl.glGetIntegerv(GL_SAMPLE_BUFFERS, &value);
    fits = fits && value == 0;
    while (m_gl.glGetError() != GL_NO_ERROR) {
        fits = false;
    }
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
    m_backBufferFits = fits ? 1 : 0;
    return fits;
}

bool GLRenderDevice::StandInForTexture(TextureHandle handle)
{
    if (handle.id != 0 && handle.id == m_standIn) return true;
    const GLTexture* texture = m_textures.Get(handle.id);
    // The caller overwrites the texture whole either way.
    DroppedBeforeUse(handle.id, true);
    if (!m_info.exactBackBuffer || texture == nullptr || texture->target != GL_TEXTURE_2D ||
        texture->desc.format != RenderFormat::RGBA8 || texture->desc.mipLevels != 1 ||
        texture->desc.width != m_swapWidth || texture->desc.height != m_swapHeight) {
        return false;
    }
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    if (drawableWidth != m_swapWidth || drawableHeight != m_swapHeight || !BackBufferFitsStandIn()) {
        return false;
    }
    // Bound with other targets or a depth target, it keeps its own picture.
    bool bound = false;
    bool alone = m_boundDepth == 0;
    for (int32_t i = 0; i < RENDER_MAX_TARGETS; ++i) {
        bound = bound || m_boundColours[i] == handle.id;
        alone = alone && m_boundColours[i] == (i == 0 ? handle.id : 0);
    }
    if (bound && !alone) {
        return false;
    }
    // Another texture's picture on the back buffer is about to be drawn over.
    EndStandIn();
    m_standIn = handle.id;
    if (alone) {
        // Bound alone already: from now on that draws on the back buffer.
        m_throughStandIn = true;
        m_onBackBuffer = true;
        m_boundFramebuffer = 0;
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
        ApplyTargetOrientation();
        ApplyViewportAndScissor();
        if (m_scissorNarrowed) SetScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
    }
    return true;
}

void GLRenderDevice::EndStandIn() { LeaveStandIn(true); }

void GLRenderDevice::LeaveStandIn(bool copy)
{
    const uint32_t id = m_standIn;
    if (id == 0) return;
    m_standIn = 0;
    const GLTexture* texture = m_textures.Get(id);
    if (texture == nullptr) return;
    const GLuint framebuffer = FramebufferFor(&id, 1, 0);
    if (!copy) {
        if (m_throughStandIn) RebindAfterStandIn(framebuffer);
        return;
    }
    MakeStorage(id);
    const int32_t width = texture->desc.width;
    const int32_t height = texture->desc.height;
    const int32_t drawableHeight = BackBufferDrawableHeight();
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    m_gl.glReadBuffer(GL_BACK);
    m_gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    m_gl.glDisable(GL_SCISSOR_TEST);
    m_gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The window's top row is GL's last; the texture's is its first.
    m_gl.glBlitFramebuffer(0, drawableHeight - height, width, drawableHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                           GL_NEAREST);
    const uint8_t write = m_blend.writeMask;
    m_gl.glColorMask((write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);
    if (m_rasterizer.scissor) m_gl.glEnable(GL_SCISSOR_TEST);
    if (!m_throughStandIn) {
        m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
        return;
    }
    RebindAfterStandIn(framebuffer);
}

// Bound through the standing in: the texture itself is bound now, with the
// same viewport and scissor.
void GLRenderDevice::RebindAfterStandIn(GLuint framebuffer)
{
    m_throughStandIn = false;
    m_onBackBuffer = false;
    m_boundFramebuffer = framebuffer;
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    ApplyTargetOrientation();
    ApplyViewportAndScissor();
    if (m_scissorNarrowed) SetScissor(m_scissor[0], m_scissor[1], m_scissor[2], m_scissor[3]);
}

void GLRenderDevice::DroppedBeforeUse(uint32_t id, bool whole)
{
    if (id == 0 || id != m_dropped) return;
    m_dropped = 0;
    if (!whole) m_droppedUsed = true;
}

void GLRenderDevice::DroppedBeforeWrite(bool clearColour)
{
    if (m_dropped == 0) return;
    for (uint32_t id : m_boundColours)
        if (id == m_dropped) DroppedBeforeUse(id, clearColour);
}

bool GLRenderDevice::TakeDroppedPictureUse()
{
    const bool used = m_droppedUsed;
    m_droppedUsed = false;
    return used;
}

void GLRenderDevice::StandInBeforeWrite(bool draw)
{
    if (draw) DroppedBeforeWrite(false);
    if (m_standIn == 0 || !m_onBackBuffer) return;
    if (!m_throughStandIn) {
        // Drawing on the back buffer itself would draw over the picture.
        EndStandIn();
        return;
    }
    if (!draw) return;
    const GLProgram* program = m_programs.Get(m_program);
    if ((program != nullptr && program->readsPosition) || m_depthStencil.depthEnable || m_depthStencil.stencilEnable)
        EndStandIn();
}

// Drawn on the back buffer, frames are not held back by a read of their
// picture, and a driver that queues them without limit holds the memory of
// every one: from the third on, each present waits for the one two before.
void GLRenderDevice::StandInAfterPresent()
{
    if (m_standIn == 0) {
        for (int32_t i = 0; i < m_presentFenceCount; ++i) m_gl.glDeleteSync(m_presentFences[i]);
        m_presentFenceCount = 0;
        return;
    }
    if (m_presentFenceCount == 2) {
        m_gl.glClientWaitSync(m_presentFences[0], GL_SYNC_FLUSH_COMMANDS_BIT, kPresentWaitNanoseconds);
        m_gl.glDeleteSync(m_presentFences[0]);
        m_presentFences[0] = m_presentFences[1];
        m_presentFenceCount = 1;
    }
    GLsync fence = m_gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence != nullptr) m_presentFences[m_presentFenceCount++] = fence;
}
