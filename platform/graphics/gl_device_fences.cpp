// Fences: sync objects behind the queued work.
#include "platform/graphics/gl_device.h"

FenceHandle GLRenderDevice::InsertFence()
{
    GLsync fence = m_gl.glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (fence == nullptr) return {};
    const uint32_t id = m_fences.Add(fence);
    if (id == 0) m_gl.glDeleteSync(fence);
    return FenceHandle{id};
}

bool GLRenderDevice::FenceSignalled(FenceHandle handle)
{
    GLsync* fence = m_fences.Get(handle.id);
    if (fence == nullptr) return true;
    // The flush bit makes sure the fence reaches the driver, or a fence that
    // is only ever polled could stay unsignalled for good.
    const GLenum state = m_gl.glClientWaitSync(*fence, GL_SYNC_FLUSH_COMMANDS_BIT, 0);
    return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
}

void GLRenderDevice::DestroyFence(FenceHandle handle)
{
    GLsync* fence = m_fences.Get(handle.id);
    if (fence == nullptr) return;
    m_gl.glDeleteSync(*fence);
    m_fences.Remove(handle.id);
}
