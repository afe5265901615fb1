// The OpenGL device: context, limits, swap chain and presentation.
#include "platform/graphics/gl_device.h"

#include <cstring>
#include <string>

#include "platform/graphics/render_window.h"
#include "platform/kernel/heap.h"
#include "platform/window/game_window_sdl.h"

namespace {

std::string s_reason;

// Vertices a part of a texture target's drawing holds on a software rasteriser.
constexpr uint32_t kSoftwareDrawPartVertices = 9000;
// The fill of the same parts' worth of 32 x 32 sprites (1,500 of them), and
// the most quads a part holds, the best of those tried with the sprite
// benchmark's 2 x 2 sprites (1,500 to 10,000).
constexpr float kSoftwareDrawPartPixels = 1500.0f * 32.0f * 32.0f;
constexpr uint32_t kSoftwareDrawPartQuads = 6000;

bool HasExtension(const GLFunctions& gl, const char* wanted)
{
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* name = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && SDL_strcmp(name, wanted) == 0) return true;
    }
    return false;
}

}  // namespace

uint32_t RenderWindow_PrepareFlags()
{
    // The driver is loaded once and kept for the rest of the process:
    // unloading it with each window would make the next window load it again,
    // and would strand the memory the driver keeps for the life of a process.
    static const bool s_driverKept = SDL_GL_LoadLibrary(nullptr) == 0;
    (void)s_driverKept;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The back buffer only ever receives the finished frame: no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    return SDL_WINDOW_OPENGL;
}

RenderDevice* RenderDevice_CreateOpenGL(GameWindow* window, const char** reason)
{
    SDL_Window* sdlWindow = window != nullptr ? GameWindow_Sdl(window) : nullptr;
    if (sdlWindow == nullptr || (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL) == 0) {
        s_reason = "the window was not made for graphics";
        *reason = s_reason.c_str();
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (context == nullptr) {
        s_reason = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        *reason = s_reason.c_str();
        return nullptr;
    }
    GLFunctions gl{};
    const char* missing = nullptr;
    if (!GLFunctions_Load(&gl, &missing)) {
        SDL_GL_DeleteContext(context);
        s_reason = std::string("the OpenGL driver lacks ") + missing;
        *reason = s_reason.c_str();
        return nullptr;
    }
    *reason = nullptr;
    return new GLRenderDevice(sdlWindow, context, gl);
}

void RenderDevice_Destroy(RenderDevice* device) { delete device; }

// Primitives stop before rasterisation, and clears are ignored.
void GLRenderDevice::SetPixelsDiscarded(bool discarded)
{
    if (discarded)
        m_gl.glEnable(GL_RASTERIZER_DISCARD);
    else
        m_gl.glDisable(GL_RASTERIZER_DISCARD);
}

GLRenderDevice::GLRenderDevice(SDL_Window* window, SDL_GLContext context, const GLFunctions& gl)
    : m_window(window), m_context(context), m_gl(gl)
{
    m_info.name = reinterpret_cast<const char*>(m_gl.glGetString(GL_RENDERER));
    if (m_info.name == nullptr) m_info.name = "";
    // Mesa's software rasterisers; the part size is the best of those tried
    // with the sprite benchmark (6,000 to 12,000 vertices all help).
    if (std::strstr(m_info.name, "llvmpipe") != nullptr || std::strstr(m_info.name, "softpipe") != nullptr)
        SetDrawParts(kSoftwareDrawPartVertices, kSoftwareDrawPartPixels, kSoftwareDrawPartQuads);
    m_gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_info.maxTextureSize);
    m_gl.glGetIntegerv(GL_MAX_SAMPLES, &m_maxSamples);
    m_info.compressedFormats = HasExtension(m_gl, "GL_EXT_texture_compression_s3tc");
    m_info.astcFormats = HasExtension(m_gl, "GL_KHR_texture_compression_astc_ldr");
    m_anisotropy = HasExtension(m_gl, "GL_EXT_texture_filter_anisotropic") ||
                   HasExtension(m_gl, "GL_ARB_texture_filter_anisotropic");
    if (m_gl.glClipControl != nullptr) {
        m_clipDepth = GL_ZERO_TO_ONE;
        m_clipOrigin = GL_LOWER_LEFT;
        m_gl.glClipControl(m_clipOrigin, m_clipDepth);
        m_info.nativeClipDepth = true;
        m_info.exactBackBuffer = true;
    } else {
        // Depth 0..1 becomes GL's -1..1 in the programs: z' = 2z - w.
        m_zScale = 2.0f;
        m_zBias = -1.0f;
    }
    // The offscreen driver draws into one buffer that a swap leaves alone.
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    m_info.keptBackBuffer = videoDriver != nullptr && SDL_strcmp(videoDriver, "offscreen") == 0;
    m_gl.glGenVertexArrays(1, &m_vertexArray);
    m_gl.glBindVertexArray(m_vertexArray);
    m_gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    m_gl.glEnable(GL_SCISSOR_TEST);
    m_gl.glBlendColor(0.0f, 0.0f, 0.0f, 0.0f);
    m_gl.glBlendEquation(GL_FUNC_ADD);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    m_swapWidth = drawableWidth;
    m_swapHeight = drawableHeight;
    CreateBuiltinPrograms();
    ApplyBlend(BlendDesc{});
    ApplyDepthStencil(DepthStencilDesc{}, 0);
    ApplyRasterizer(RasterizerDesc{});
    SetRenderTargets(nullptr, 0, DepthStencilHandle{});
}

GLRenderDevice::~GLRenderDevice()
{
    Heap_DropPreparedBlock();
    SDL_GL_MakeCurrent(m_window, m_context);
    m_textures.ForEach([this](GLTexture& t) { m_gl.glDeleteTextures(1, &t.name); });
    m_depthStencils.ForEach([this](GLDepthStencil& d) { m_gl.glDeleteRenderbuffers(1, &d.renderbuffer); });
    m_buffers.ForEach([this](GLBuffer& b) { m_gl.glDeleteBuffers(1, &b.name); });
    m_programs.ForEach([this](GLProgram& p) { m_gl.glDeleteProgram(p.name); });
    m_samplers.ForEach([this](GLuint& s) { m_gl.glDeleteSamplers(1, &s); });
    m_fences.ForEach([this](GLsync& f) { m_gl.glDeleteSync(f); });
    for (int32_t i = 0; i < m_presentFenceCount; ++i) m_gl.glDeleteSync(m_presentFences[i]);
    for (GLFramebuffer& framebuffer : m_framebuffers) m_gl.glDeleteFramebuffers(1, &framebuffer.name);
    if (m_quadIndices != 0) m_gl.glDeleteBuffers(1, &m_quadIndices);
    m_gl.glDeleteVertexArrays(1, &m_vertexArray);
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(m_context);
}

int32_t GLRenderDevice::MultisampleQualityLevels(RenderFormat format, int32_t samples)
{
    if (samples == 1) return 1;
    if (samples < 1) return 0;
    GLint limit = m_maxSamples;
    GLint kindLimit = 0;
    m_gl.glGetIntegerv(format == RenderFormat::D24S8 ? GL_MAX_DEPTH_TEXTURE_SAMPLES : GL_MAX_COLOR_TEXTURE_SAMPLES,
                       &kindLimit);
    if (kindLimit < limit) limit = kindLimit;
    return samples <= limit ? 1 : 0;
}

RenderResult GLRenderDevice::ResizeSwapChain(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) return RENDER_ERROR_INVALID_ARG;
    if (m_standIn != 0 && (width != m_swapWidth || height != m_swapHeight)) EndStandIn();
    // The window's drawable follows the window; the size is what the frame is
    // stretched onto and what viewports on the back buffer are measured in.
    m_swapWidth = width;
    m_swapHeight = height;
    if (m_onBackBuffer) {
        m_targetWidth = width;
        m_targetHeight = height;
        ApplyViewportAndScissor();
    }
    return RENDER_OK;
}

void GLRenderDevice::GetSwapChainSize(int32_t* width, int32_t* height) const
{
    *width = m_swapWidth;
    *height = m_swapHeight;
}

RenderResult GLRenderDevice::Present(int32_t interval)
{
    if (interval < 0) return RENDER_ERROR_INVALID_CALL;
    if (interval != m_swapInterval) {
        // A driver that cannot wait several blanks per swap waits one.
        if (SDL_GL_SetSwapInterval(interval) != 0 && interval > 1) SDL_GL_SetSwapInterval(1);
        m_swapInterval = interval;
    }
    // A present that does not keep the back buffer's picture takes it from
    // the texture the back buffer stands in for, unless that texture is
    // cleared whole before its next use.
    const bool kept = m_info.keptBackBuffer;
    if (!kept && !m_dropStandIn) EndStandIn();
    if (!kept && m_dropStandIn && m_standIn != 0) m_dropped = m_standIn;
    m_dropStandIn = false;
    SDL_GL_SwapWindow(m_window);
    // A target said to come and not made by now is not waited for.
    Heap_DropPreparedBlock();
    StandInAfterPresent();
    if (!kept) LeaveStandIn(false);
    return RENDER_OK;
}

void GLRenderDevice::CopyToBackBuffer(TextureHandle source)
{
    // The picture is there already.
    if (source.id == m_standIn && source.id != 0) return;
    DroppedBeforeUse(source.id, false);
    GLTexture* texture = m_textures.Get(source.id);
    if (texture == nullptr || texture->desc.samples > 1) return;
    EndStandIn();
    MakeStorage(texture);
    const GLuint framebuffer = FramebufferFor(&source.id, 1, 0);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    const int32_t width = texture->desc.width;
    const int32_t height = texture->desc.height;
    const bool sameSize = width == drawableWidth && height == drawableHeight;
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    m_gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    m_gl.glDisable(GL_SCISSOR_TEST);
    // The texture's row 0 is the top: it goes to the top of the window, which
    // is GL's last row.
    m_gl.glBlitFramebuffer(0, 0, width, height, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT,
                           sameSize ? GL_NEAREST : GL_LINEAR);
    if (m_rasterizer.scissor) m_gl.glEnable(GL_SCISSOR_TEST);
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
}
