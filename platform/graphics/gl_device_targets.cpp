// Textures, depth-stencil targets, binding targets, clears, viewports,
// read-back and resolve.
#include <cstring>
#include <vector>

#include "platform/graphics/gl_device.h"
#include "platform/kernel/heap.h"

namespace {

// How one format is named to GL: internal is what the texture stores, while format and type
// describe the caller's pixels in uploads and read-backs.
struct GLFormat {
    GLint internal;
    GLenum format;
    GLenum type;
};

// For the compressed formats only the internal name matters; their uploads and read-backs do not
// use the other two. A format missing from the list is treated as RGBA8.
GLFormat ToGL(RenderFormat format)
{
    switch (format) {
    case RenderFormat::RGBA8: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case RenderFormat::R16F: return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case RenderFormat::R32F: return {GL_R32F, GL_RED, GL_FLOAT};
    // Blue in bits 0-3, green 4-7, red 8-11, alpha 12-15, as the 16-bit
    // format the image code writes.
    case RenderFormat::RGBA4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case RenderFormat::R8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case RenderFormat::RG8: return {GL_RG8, GL_RG, GL_UNSIGNED_BYTE};
    case RenderFormat::RGBA16F: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    case RenderFormat::RGBA32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case RenderFormat::D24S8: return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8};
    case RenderFormat::BC1: return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, GL_RGBA, GL_UNSIGNED_BYTE};
    case RenderFormat::BC2: return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, GL_RGBA, GL_UNSIGNED_BYTE};
    case RenderFormat::BC3: return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, GL_RGBA, GL_UNSIGNED_BYTE};
    // ASTC_6x6 is four places after ASTC_4x4, so it becomes 0x93B4. The sum holds only while the
    // enumeration keeps this order without gaps.
    case RenderFormat::ASTC_4x4:
    case RenderFormat::ASTC_5x4:
    case RenderFormat::ASTC_5x5:
    case RenderFormat::ASTC_6x5:
    case RenderFormat::ASTC_6x6:
    case RenderFormat::ASTC_8x5:
    case RenderFormat::ASTC_8x6:
    case RenderFormat::ASTC_8x8:
    case RenderFormat::ASTC_10x5:
    case RenderFormat::ASTC_10x6:
    case RenderFormat::ASTC_10x8:
    case RenderFormat::ASTC_10x10:
    case RenderFormat::ASTC_12x10:
    case RenderFormat::ASTC_12x12:
        // The KHR formats run from 0x93B0 in the order of the enumeration.
        return {static_cast<GLint>(0x93B0 + (static_cast<int32_t>(format) - static_cast<int32_t>(RenderFormat::ASTC_4x4))),
                GL_RGBA, GL_UNSIGNED_BYTE};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Any error other than lack of memory is reported as a bad argument.
RenderResult ResultOf(GLenum error)
{
    if (error == GL_NO_ERROR) return RENDER_OK;
    if (error == GL_OUT_OF_MEMORY) return RENDER_ERROR_OUT_OF_MEMORY;
    return RENDER_ERROR_INVALID_ARG;
}

void SetResult(RenderResult* out, RenderResult value)
{
    if (out != nullptr) *out = value;
}

// Below this a target's storage waits for its first use: a target that is
// only ever bound while the window stands in for it (the frame target, or a
// surface the window's size) then never has its storage made, and a software
// driver never zero-fills it. A larger one is made at once, so that a driver
// without the memory says so when it is asked for.
constexpr int64_t kDeferredStorageBytes = int64_t{16} << 20;

// An RGBA8 target of 1920 by 1080 takes 8294400 bytes and waits. One of 2048 by 2048 takes exactly
// 16777216, which is not below the limit, and is made at once. Targets with several samples or
// levels never wait, so MakeStorage need only make level 0 of a plain 2D texture.
bool DefersStorage(const TextureDesc& desc)
{
    return desc.renderTarget && desc.samples <= 1 && desc.mipLevels == 1 && desc.initialData == nullptr &&
           !RenderFormat_IsCompressed(desc.format) &&
           RenderFormat_ImageSize(desc.format, desc.width, desc.height) < kDeferredStorageBytes;
}

// Storage without contents for one level of the texture bound to
// GL_TEXTURE_2D. A software driver zero-fills the storage it makes: a large
// target's fill then faults in huge pages, not small ones.
void MakeLevelStorage(const GLFunctions& gl, const TextureDesc& desc, int32_t mip, int32_t width, int32_t height)
{
    const GLFormat format = ToGL(desc.format);
    // The two heap calls enclose just the GL call, so that only the driver's allocation for this
    // level falls between them.
    Heap_BeginLargeBlock(static_cast<size_t>(RenderFormat_ImageSize(desc.format, width, height)));
    gl.glTexImage2D(GL_TEXTURE_2D, mip, format.internal, width, height, 0, format.format, format.type, nullptr);
    Heap_EndLargeBlock();
}

}  // namespace

// The driver zero-fills a target's storage as it makes it: a large one's
// heap block is faulted in on other threads from here to its CreateTexture.
void GLRenderDevice::ExpectTarget(int32_t width, int32_t height, RenderFormat format)
{
    // Compressed formats are passed over because CreateTexture refuses them as targets.
    if (width <= 0 || height <= 0 || RenderFormat_IsCompressed(format)) return;
    Heap_PrepareLargeBlock(static_cast<size_t>(RenderFormat_ImageSize(format, width, height)));
}

// For the block formats this is the size of a whole block, not of a pixel: 8 bytes for BC1 and 16
// for BC2, BC3 and every ASTC format. Code that multiplies it by a width must first turn the width
// into blocks, as RenderFormat_ImageSize does.
int32_t RenderFormat_BytesPerPixel(RenderFormat format)
{
    switch (format) {
    case RenderFormat::RGBA8: return 4;
    case RenderFormat::R16F: return 2;
    case RenderFormat::R32F: return 4;
    case RenderFormat::RGBA4: return 2;
    case RenderFormat::R8: return 1;
    case RenderFormat::RG8: return 2;
    case RenderFormat::RGBA16F: return 8;
    case RenderFormat::RGBA32F: return 16;
    case RenderFormat::D24S8: return 4;
    case RenderFormat::BC1: return 8;
    case RenderFormat::BC2: return 16;
    case RenderFormat::BC3: return 16;
    default: break;
    }
    return RenderFormat_IsAstc(format) ? 16 : 4;
}

// A range test, so the ASTC formats must stay together in the enumeration, with 4x4 first and
// 12x12 last.
bool RenderFormat_IsAstc(RenderFormat format)
{
    return format >= RenderFormat::ASTC_4x4 && format <= RenderFormat::ASTC_12x12;
}

bool RenderFormat_IsCompressed(RenderFormat format)
{
    return format == RenderFormat::BC1 || format == RenderFormat::BC2 || format == RenderFormat::BC3 ||
           RenderFormat_IsAstc(format);
}

namespace {

// Block width and height in the order of the enumeration. RenderFormat_BlockSize and
// RenderFormat_FromAstcBlock both turn a place in this table into a format or back, so a new entry
// must go in the same place in both.
constexpr int32_t kAstcBlocks[][2] = {{4, 4},  {5, 4},  {5, 5},   {6, 5},   {6, 6},   {8, 5},   {8, 6},
                                      {8, 8},  {10, 5}, {10, 6},  {10, 8},  {10, 10}, {12, 10}, {12, 12}};

}  // namespace

// Uncompressed formats give 1 by 1, so the result can be used for rounding with any format.
void RenderFormat_BlockSize(RenderFormat format, int32_t* width, int32_t* height)
{
    *width = *height = 1;
    if (RenderFormat_IsAstc(format)) {
        // The distance from ASTC_4x4 is the row in the table: ASTC_8x5 is five places on and finds
        // {8, 5}.
        const auto index = static_cast<size_t>(static_cast<int32_t>(format) - static_cast<int32_t>(RenderFormat::ASTC_4x4));
        *width = kAstcBlocks[index][0];
        *height = kAstcBlocks[index][1];
    } else if (RenderFormat_IsCompressed(format)) {
        *width = *height = 4;
    }
}

// The reverse of RenderFormat_BlockSize for ASTC. When no format has such a block, it returns
// false and leaves out untouched.
bool RenderFormat_FromAstcBlock(int32_t width, int32_t height, RenderFormat* out)
{
    for (size_t i = 0; i < sizeof kAstcBlocks / sizeof kAstcBlocks[0]; ++i) {
        // Both sides must match in this order: 6 by 5 is found, 5 by 6 is not.
        if (kAstcBlocks[i][0] != width || kAstcBlocks[i][1] != height) continue;
        *out = static_cast<RenderFormat>(static_cast<int32_t>(RenderFormat::ASTC_4x4) + static_cast<int32_t>(i));
        return true;
    }
    return false;
}

// The size in bytes of one tightly packed level, or 0 for an empty one.
int64_t RenderFormat_ImageSize(RenderFormat format, int32_t width, int32_t height)
{
    // Held in 64 bits so that the products below are too: 16384 by 16384 in RGBA32F is 4294967296
    // bytes, more than 32 bits can hold.
    const int64_t bytes = RenderFormat_BytesPerPixel(format);
    if (width <= 0 || height <= 0) return 0;
    if (!RenderFormat_IsCompressed(format)) return bytes * width * height;
    int32_t blockWidth = 4, blockHeight = 4;
    RenderFormat_BlockSize(format, &blockWidth, &blockHeight);
    // Part blocks count as whole ones. A BC1 image of 10 by 6 takes 3 by 2 blocks of 8 bytes, 48
    // in all.
    return bytes * ((width + blockWidth - 1) / blockWidth) * ((height + blockHeight - 1) / blockHeight);
}

// Makes the GL texture, gives each level storage or marks it as waiting, and enters it in the
// table only once GL has reported no error. On failure the GL object is deleted, the handle is
// null and result, if given, says why.
TextureHandle GLRenderDevice::CreateTexture(const TextureDesc& desc, RenderResult* result)
{
    // Depth formats are refused because depth targets are renderbuffers, made by
    // CreateDepthStencil. A multisampled texture must be a target with one level and no initial
    // pixels.
    if (desc.width <= 0 || desc.height <= 0 || desc.width > m_info.maxTextureSize ||
        desc.height > m_info.maxTextureSize || desc.format == RenderFormat::D24S8 || desc.mipLevels < 1 ||
        (RenderFormat_IsCompressed(desc.format) &&
         (!(RenderFormat_IsAstc(desc.format) ? m_info.astcFormats : m_info.compressedFormats) || desc.renderTarget)) ||
        (desc.samples > 1 && (!desc.renderTarget || desc.mipLevels != 1 || desc.initialData != nullptr))) {
        SetResult(result, RENDER_ERROR_INVALID_ARG);
        return {};
    }
    // Errors left by earlier calls are thrown away, so that the check further down sees only those
    // of this texture.
    while (m_gl.glGetError() != GL_NO_ERROR) {
    }
    GLTexture texture{
        0, desc.samples > 1 ? static_cast<GLenum>(GL_TEXTURE_2D_MULTISAMPLE) : static_cast<GLenum>(GL_TEXTURE_2D),
        desc};
    // The caller's pixels are only read during this call, so the stored description must not keep
    // a pointer to them.
    texture.desc.initialData = nullptr;
    const GLFormat format = ToGL(desc.format);
    m_gl.glGenTextures(1, &texture.name);
    m_gl.glActiveTexture(GL_TEXTURE0 + RENDER_MAX_STAGES);  // a unit no stage uses
    m_gl.glBindTexture(texture.target, texture.name);
    if (desc.samples > 1) {
        m_gl.glTexImage2DMultisample(texture.target, desc.samples, static_cast<GLenum>(format.internal), desc.width,
                                     desc.height, GL_TRUE);
    } else {
        int32_t width = desc.width;
        int32_t height = desc.height;
        const bool compressed = RenderFormat_IsCompressed(desc.format);
        for (int32_t mip = 0; mip < desc.mipLevels; ++mip) {
            if (compressed) {
                // Storage without contents: GL wants a block image of the right size.
                const std::vector<uint8_t> empty(
                    static_cast<size_t>(RenderFormat_ImageSize(desc.format, width, height)));
                m_gl.glCompressedTexImage2D(GL_TEXTURE_2D, mip, static_cast<GLenum>(format.internal), width, height, 0,
                                            static_cast<GLsizei>(empty.size()), empty.data());
            } else if (DefersStorage(desc)) {
                // Only the flag is set here. The filter and wrap settings below belong to the
                // texture object and can be given before it has storage.
                texture.storagePending = true;
            } else {
                MakeLevelStorage(m_gl, desc, mip, width, height);
            }
            // Each level is half the one before, rounded down but never under 1: 5 by 3 is
            // followed by 2 by 1 and then 1 by 1.
            width = width > 1 ? width / 2 : 1;
            height = height > 1 ? height / 2 : 1;
        }
        // GL expects a full chain down to 1 by 1 unless told otherwise. Without this cap a texture
        // with fewer levels would be incomplete and could not be sampled with a mipmapped filter.
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, desc.mipLevels - 1);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                             desc.mipLevels > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        m_gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    m_gl.glBindTexture(texture.target, 0);
    const RenderResult status = ResultOf(m_gl.glGetError());
    if (status != RENDER_OK) {
        m_gl.glDeleteTextures(1, &texture.name);
        SetResult(result, status);
        return {};
    }
    const TextureHandle handle{m_textures.Add(texture)};
    if (!handle) {
        m_gl.glDeleteTextures(1, &texture.name);
        SetResult(result, RENDER_ERROR_OUT_OF_MEMORY);
        return {};
    }
    // Counted only once the texture is in the table, because DestroyTexture and MakeStorage take
    // it off the count by way of its entry.
    if (texture.storagePending) ++m_storagePending;
    // The initial pixels fill level 0 alone. The caller sends any further levels with
    // UpdateTexture.
    if (desc.initialData != nullptr)
        UpdateTexture(handle, 0, 0, 0, desc.width, desc.height, desc.initialData, desc.initialPitch);
    SetResult(result, RENDER_OK);
    return handle;
}

// Replaces a rectangle of one level. The pitch is in bytes, with 0 for tightly packed rows;
// compressed data ignores it and must be packed block row after block row.
void GLRenderDevice::UpdateTexture(TextureHandle handle, int32_t mip, int32_t x, int32_t y, int32_t width,
                                   int32_t height, const void* pixels, int32_t pitch)
{
    GLTexture* texture = m_textures.Get(handle.id);
    if (texture == nullptr || texture->desc.samples > 1 || mip < 0 || mip >= texture->desc.mipLevels) return;
    // The picture must leave the back buffer before the new pixels arrive. Copied later, it would
    // cover them; not copied at all, the part outside the rectangle would be lost.
    if (handle.id == m_standIn) EndStandIn();
    // Only an upload covering all of level 0 replaces the dropped picture. A smaller one leaves
    // some of it showing and counts as a use.
    DroppedBeforeUse(handle.id, mip == 0 && x == 0 && y == 0 && width == texture->desc.width &&
                                    height == texture->desc.height);
    // A sub-image upload can only write into storage that already exists.
    MakeStorage(texture);
    const int32_t bytes = RenderFormat_BytesPerPixel(texture->desc.format);
    const GLFormat format = ToGL(texture->desc.format);
    m_gl.glActiveTexture(GL_TEXTURE0 + RENDER_MAX_STAGES);
    m_gl.glBindTexture(GL_TEXTURE_2D, texture->name);
    if (RenderFormat_IsCompressed(texture->desc.format)) {
        m_gl.glCompressedTexSubImage2D(
            GL_TEXTURE_2D, mip, x, y, width, height, static_cast<GLenum>(format.internal),
            static_cast<GLsizei>(RenderFormat_ImageSize(texture->desc.format, width, height)), pixels);
        m_gl.glBindTexture(GL_TEXTURE_2D, 0);
        return;
    }
    // GL counts the row length in pixels: an RGBA8 pitch of 1024 bytes becomes 256. A value of 0
    // makes it use the width of the upload.
    m_gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch > 0 ? pitch / bytes : 0);
    m_gl.glTexSubImage2D(GL_TEXTURE_2D, mip, x, y, width, height, format.format, format.type, pixels);
    m_gl.glBindTexture(GL_TEXTURE_2D, 0);
    // Row length is global GL state, and later uploads through other paths would be read with this
    // one's spacing.
    m_gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void GLRenderDevice::DestroyTexture(TextureHandle handle)
{
    GLTexture* texture = m_textures.Get(handle.id);
    if (texture == nullptr) return;
    if (handle.id == m_dropped) m_dropped = 0;
    if (handle.id == m_standIn) {
        // Its picture goes with it; drawing through it draws nowhere now.
        m_standIn = 0;
        // The framebuffer bound here is 0, which ForgetFramebuffersUsing never finds among its
        // own, so the unbinding has to be done separately.
        if (m_throughStandIn) SetRenderTargets(nullptr, 0, DepthStencilHandle{});
    }
    // The cached framebuffers go first, while the id still belongs to this texture. One left
    // behind would be found by its old key with a deleted texture attached.
    ForgetFramebuffersUsing(handle.id, 0);
    // A target that was never used goes without its storage ever having been made, and must come
    // off the count all the same.
    if (texture->storagePending) --m_storagePending;
    m_gl.glDeleteTextures(1, &texture->name);
    m_textures.Remove(handle.id);
}

// The storage a deferred target was made without, zero as the driver makes
// it, made before anything reads, writes, draws on or clears the texture.
void GLRenderDevice::MakeStorage(GLTexture* texture)
{
    // Cheap when nothing is waiting, so callers need not check first. A null texture is accepted
    // too.
    if (texture == nullptr || !texture->storagePending) return;
    texture->storagePending = false;
    --m_storagePending;
    m_gl.glActiveTexture(GL_TEXTURE0 + RENDER_MAX_STAGES);  // a unit no stage uses
    m_gl.glBindTexture(GL_TEXTURE_2D, texture->name);
    MakeLevelStorage(m_gl, texture->desc, 0, texture->desc.width, texture->desc.height);
    m_gl.glBindTexture(GL_TEXTURE_2D, 0);
}

// Called before a clear reaches the bound targets, since binding alone makes no storage.
void GLRenderDevice::MakeBoundStorage()
{
    if (m_storagePending == 0 || m_onBackBuffer) return;
    for (uint32_t id : m_boundColours)
        if (id != 0) MakeStorage(id);
}

// Makes a renderbuffer of 24 bits of depth and 8 of stencil. It can be bound and cleared but not
// sampled, and fails in the same way as CreateTexture.
DepthStencilHandle GLRenderDevice::CreateDepthStencil(int32_t width, int32_t height, int32_t samples,
                                                      RenderResult* result)
{
    if (width <= 0 || height <= 0 || samples < 1 || samples > m_maxSamples) {
        SetResult(result, RENDER_ERROR_INVALID_ARG);
        return {};
    }
    while (m_gl.glGetError() != GL_NO_ERROR) {
    }
    GLDepthStencil target{0, width, height, samples};
    m_gl.glGenRenderbuffers(1, &target.renderbuffer);
    m_gl.glBindRenderbuffer(GL_RENDERBUFFER, target.renderbuffer);
    // Four bytes for each sample: 1920 by 1080 with 4 samples comes to 33177600.
    Heap_BeginLargeBlock(static_cast<size_t>(width) * static_cast<size_t>(height) * 4 * static_cast<size_t>(samples));
    // A count of 0 asks for plain storage. With 1, GL could make it multisampled, and it would no
    // longer match an ordinary colour texture in the same framebuffer.
    m_gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples > 1 ? samples : 0, GL_DEPTH24_STENCIL8, width,
                                          height);
    Heap_EndLargeBlock();
    m_gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const RenderResult status = ResultOf(m_gl.glGetError());
    if (status != RENDER_OK) {
        m_gl.glDeleteRenderbuffers(1, &target.renderbuffer);
        SetResult(result, status);
        return {};
    }
    const uint32_t id = m_depthStencils.Add(target);
    if (id == 0) m_gl.glDeleteRenderbuffers(1, &target.renderbuffer);
    SetResult(result, id == 0 ? RENDER_ERROR_OUT_OF_MEMORY : RENDER_OK);
    return DepthStencilHandle{id};
}

void GLRenderDevice::DestroyDepthStencil(DepthStencilHandle handle)
{
    GLDepthStencil* target = m_depthStencils.Get(handle.id);
    if (target == nullptr) return;
    ForgetFramebuffersUsing(0, handle.id);
    m_gl.glDeleteRenderbuffers(1, &target->renderbuffer);
    m_depthStencils.Remove(handle.id);
}

// Finds the framebuffer for these targets or makes it, keyed by the ids and their order. Making
// one binds it and then binds m_boundFramebuffer again for both reading and drawing, so a caller
// must ask for all the framebuffers it needs before binding any. The count must not exceed
// RENDER_MAX_TARGETS.
GLuint GLRenderDevice::FramebufferFor(const uint32_t* colours, int32_t count, uint32_t depth)
{
    for (const GLFramebuffer& framebuffer : m_framebuffers) {
        if (framebuffer.count == count && framebuffer.depth == depth &&
            std::memcmp(framebuffer.colours, colours, sizeof(uint32_t) * static_cast<size_t>(count)) == 0)
            return framebuffer.name;
    }
    GLFramebuffer made{};
    made.count = count;
    made.depth = depth;
    m_gl.glGenFramebuffers(1, &made.name);
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, made.name);
    GLenum buffers[RENDER_MAX_TARGETS];
    for (int32_t i = 0; i < count; ++i) {
        made.colours[i] = colours[i];
        const GLTexture* texture = m_textures.Get(colours[i]);
        // An empty slot between two targets keeps its number, so the shader output after it still
        // reaches the right texture.
        buffers[i] = texture != nullptr ? GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i) : GL_NONE;
        if (texture != nullptr)
            m_gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(i), texture->target,
                                        texture->name, 0);
    }
    if (count > 0) {
        // The draw and read buffers are stored in the framebuffer object, so setting them once
        // here is enough for every later bind.
        m_gl.glDrawBuffers(count, buffers);
        m_gl.glReadBuffer(buffers[0]);
    } else {
        // With depth alone there is no colour attachment, and both buffers are set to none to say
        // so.
        const GLenum noneBuffer = GL_NONE;
        m_gl.glDrawBuffers(1, &noneBuffer);
        m_gl.glReadBuffer(GL_NONE);
    }
    if (const GLDepthStencil* target = m_depthStencils.Get(depth))
        m_gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                       target->renderbuffer);
    m_framebuffers.push_back(made);
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
    return made.name;
}

// Drops the cached framebuffers that use the texture or the depth target. The argument that does
// not apply is passed as 0 and matches nothing.
void GLRenderDevice::ForgetFramebuffersUsing(uint32_t texture, uint32_t depth)
{
    bool rebindBackBuffer = false;
    // Going from the back, an erase only moves entries that have already been looked at.
    for (size_t i = m_framebuffers.size(); i-- > 0;) {
        GLFramebuffer& framebuffer = m_framebuffers[i];
        bool uses = depth != 0 && framebuffer.depth == depth;
        for (int32_t c = 0; c < framebuffer.count && texture != 0; ++c)
            uses = uses || framebuffer.colours[c] == texture;
        if (!uses) continue;
        if (framebuffer.name == m_boundFramebuffer) rebindBackBuffer = true;
        m_gl.glDeleteFramebuffers(1, &framebuffer.name);
        m_framebuffers.erase(m_framebuffers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // A target destroyed while bound leaves the back buffer bound, as an
    // unbound view does.
    if (rebindBackBuffer) SetRenderTargets(nullptr, 0, DepthStencilHandle{});
}

// Binds colour targets, a depth target or both; with neither, drawing goes to the back buffer. It
// also resets the viewport and scissor to the whole target, so callers set their own afterwards.
// With a count of 0, colours is not read and may be null.
void GLRenderDevice::SetRenderTargets(const TextureHandle* colours, int32_t count, DepthStencilHandle depth)
{
    if (count < 0) count = 0;
    if (count > RENDER_MAX_TARGETS) count = RENDER_MAX_TARGETS;
    uint32_t ids[RENDER_MAX_TARGETS] = {};
    int32_t width = 0;
    int32_t height = 0;
    for (int32_t i = 0; i < count; ++i) {
        ids[i] = colours[i].id;
        // The first colour slot that holds a texture gives the target's size. The depth target's
        // size counts only when there is none.
        if (const GLTexture* texture = m_textures.Get(ids[i]); texture != nullptr && width == 0) {
            width = texture->desc.width;
            height = texture->desc.height;
        }
    }
    const GLDepthStencil* depthTarget = m_depthStencils.Get(depth.id);
    if (depthTarget != nullptr && width == 0) {
        width = depthTarget->width;
        height = depthTarget->height;
    }
    // Trailing empty slots do not make a different framebuffer.
    while (count > 0 && m_textures.Get(ids[count - 1]) == nullptr) --count;
    // The texture the back buffer stands in for draws there only when bound
    // alone: bound with others it must hold its own picture.
    const bool alone = count == 1 && depthTarget == nullptr;
    if (m_standIn != 0 && !(alone && ids[0] == m_standIn))
        for (int32_t i = 0; i < count; ++i)
            if (ids[i] == m_standIn) EndStandIn();
    m_throughStandIn = m_standIn != 0 && alone && ids[0] == m_standIn;
    // The texture's id is kept even while its drawing goes to the back buffer. StandInForTexture
    // and the dropped-picture checks look for it here.
    for (int32_t i = 0; i < RENDER_MAX_TARGETS; ++i) m_boundColours[i] = i < count ? ids[i] : 0;
    m_boundDepth = depthTarget != nullptr ? depth.id : 0;
    m_onBackBuffer = (count == 0 && depthTarget == nullptr) || m_throughStandIn;
    if (m_onBackBuffer) {
        m_boundFramebuffer = 0;
        m_targetWidth = m_swapWidth;
        m_targetHeight = m_swapHeight;
    } else {
        // A texture may be attached before it has storage. MakeBoundStorage makes that storage
        // before a clear writes to it.
        m_boundFramebuffer = FramebufferFor(ids, count, depthTarget != nullptr ? depth.id : 0);
        m_targetWidth = width;
        m_targetHeight = height;
    }
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
    ApplyTargetOrientation();
    // Binding targets sets the viewport to the whole target, as the graphics
    // code expects after every target change before it sets its own.
    m_viewport[0] = 0;
    m_viewport[1] = 0;
    m_viewport[2] = m_targetWidth;
    m_viewport[3] = m_targetHeight;
    // A scissor set for the last target does not carry over; the box becomes the viewport again.
    m_scissorNarrowed = false;
    ApplyViewportAndScissor();
}

void GLRenderDevice::ApplyTargetOrientation()
{
    if (m_clipDepth != 0) {
        // The back buffer turned round by the clip origin (see gl_device.h).
        const GLenum origin = m_onBackBuffer ? GL_UPPER_LEFT : GL_LOWER_LEFT;
        // The origin is only sent when it differs from the last one, as most target changes stay
        // on the same side.
        if (origin != m_clipOrigin) m_gl.glClipControl(origin, m_clipDepth);
        m_clipOrigin = origin;
    }
    // GL allows for an upper-left clip origin when it works out winding, so counterclockwise stays
    // the front there. Without clip control the back buffer takes clockwise as the front instead.
    m_gl.glFrontFace(m_onBackBuffer && m_clipDepth == 0 ? GL_CW : GL_CCW);
}

// Asked from the window each time and not stored, so the flips below follow its current size.
int32_t GLRenderDevice::BackBufferDrawableHeight() const
{
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(m_window, &drawableWidth, &drawableHeight);
    return drawableHeight;
}

void GLRenderDevice::ApplyViewportAndScissor()
{
    int32_t y = m_viewport[1];
    // Stored positions count from the top, GL's window from the bottom. In a drawable 720 high, a
    // viewport at 100 with height 200 starts at 720 - 100 - 200 = 420.
    if (m_onBackBuffer) y = BackBufferDrawableHeight() - m_viewport[1] - m_viewport[3];
    m_gl.glViewport(m_viewport[0], y, m_viewport[2], m_viewport[3]);
    m_gl.glScissor(m_viewport[0], y, m_viewport[2], m_viewport[3]);
    m_gl.glDepthRange(m_depthRange[0], m_depthRange[1]);
}

void GLRenderDevice::SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minDepth, float maxDepth)
{
    m_viewport[0] = x;
    m_viewport[1] = y;
    m_viewport[2] = width > 0 ? width : 0;
    m_viewport[3] = height > 0 ? height : 0;
    m_depthRange[0] = minDepth;
    m_depthRange[1] = maxDepth;
    // A new viewport widens the scissor to itself, so SetScissor has to come after SetViewport.
    m_scissorNarrowed = false;
    ApplyViewportAndScissor();
}

// The box takes effect only while the rasterizer state has its scissor test on.
void GLRenderDevice::SetScissor(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width < 0) width = 0;
    if (height < 0) height = 0;
    // Stored as given, before the flip, so that the same box can be applied again after drawing
    // moves between the back buffer and a texture.
    m_scissor[0] = x;
    m_scissor[1] = y;
    m_scissor[2] = width;
    m_scissor[3] = height;
    m_scissorNarrowed = true;
    if (m_onBackBuffer) y = BackBufferDrawableHeight() - y - height;
    m_gl.glScissor(x, y, width, height);
}

// Clears the chosen buffers over the whole target, whatever the viewport or scissor.
void GLRenderDevice::Clear(uint32_t flags, const float colour[4], float depth, uint8_t stencil)
{
    GLbitfield mask = 0;
    if ((flags & CLEAR_COLOUR) != 0) {
        m_gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        m_gl.glClearColor(colour[0], colour[1], colour[2], colour[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & CLEAR_DEPTH) != 0) {
        // GL clears obey the write mask, so with depth writes off the depth buffer would keep its
        // old values.
        m_gl.glDepthMask(GL_TRUE);
        m_gl.glClearDepth(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & CLEAR_STENCIL) != 0) {
        m_gl.glStencilMask(0xFF);
        m_gl.glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask == 0) return;
    // Clearing colour replaces a dropped picture, but clearing only depth or stencil leaves it in
    // place and counts as a use.
    DroppedBeforeWrite((mask & GL_COLOR_BUFFER_BIT) != 0);
    StandInBeforeWrite(false);
    // A waiting target needs its storage before GL can clear it.
    MakeBoundStorage();
    // GL limits a clear to the scissor box while the test is on.
    m_gl.glDisable(GL_SCISSOR_TEST);
    m_gl.glClear(mask);
    // Put back what the clear had to override.
    const uint8_t write = m_blend.writeMask;
    m_gl.glColorMask((write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);
    m_gl.glDepthMask(m_depthStencil.depthWrite ? GL_TRUE : GL_FALSE);
    m_gl.glStencilMask(m_depthStencil.stencilWriteMask);
    if (m_rasterizer.scissor) m_gl.glEnable(GL_SCISSOR_TEST);
}

// Clears a texture that need not be bound, and leaves the bound targets and drawing state as they
// were. Multisampled textures are left alone.
void GLRenderDevice::ClearTexture(TextureHandle handle, const float colour[4])
{
    const GLTexture* texture = m_textures.Get(handle.id);
    if (texture == nullptr || texture->desc.samples > 1) return;
    // Its whole picture is overwritten: one the window held for it is not copied back.
    if (handle.id == m_standIn) LeaveStandIn(false);
    DroppedBeforeUse(handle.id, true);
    MakeStorage(handle.id);
    // The framebuffer is looked up before this bind takes effect. That matters, because making a
    // new one binds m_boundFramebuffer again.
    m_gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FramebufferFor(&handle.id, 1, 0));
    m_gl.glDisable(GL_SCISSOR_TEST);
    m_gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    m_gl.glClearColor(colour[0], colour[1], colour[2], colour[3]);
    m_gl.glClear(GL_COLOR_BUFFER_BIT);
    const uint8_t write = m_blend.writeMask;
    m_gl.glColorMask((write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);
    if (m_rasterizer.scissor) m_gl.glEnable(GL_SCISSOR_TEST);
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
}

// Copies pixels to memory with the top row first, from the back buffer when source is null and
// otherwise from level 0 of the texture. A pitch of 0 means tightly packed rows.
RenderResult GLRenderDevice::ReadPixels(TextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height,
                                        void* out, int32_t pitch)
{
    if (width <= 0 || height <= 0 || out == nullptr) return RENDER_ERROR_INVALID_ARG;
    auto* rows = static_cast<uint8_t*>(out);
    if (!source) {
        if (x < 0 || y < 0 || x + width > m_swapWidth || y + height > m_swapHeight) return RENDER_ERROR_INVALID_ARG;
        if (pitch == 0) pitch = width * 4;
        const int32_t drawableHeight = BackBufferDrawableHeight();
        m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        m_gl.glReadBuffer(GL_BACK);
        // Read row by row because GL stores the window's bottom row first. In a drawable 720 high,
        // row 0 comes from GL's row 719 and row 1 from 718.
        for (int32_t row = 0; row < height; ++row)
            m_gl.glReadPixels(x, drawableHeight - 1 - (y + row), width, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                              rows + static_cast<ptrdiff_t>(row) * pitch);
        m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_boundFramebuffer);
        return RENDER_OK;
    }
    // The texture's own storage is read below, so its picture has to be copied there first.
    if (source.id == m_standIn) EndStandIn();
    DroppedBeforeUse(source.id, false);
    GLTexture* texture = m_textures.Get(source.id);
    if (texture == nullptr || texture->desc.samples > 1) return RENDER_ERROR_INVALID_CALL;
    // A target that was never drawn into gets its storage now, and the read returns its empty
    // contents.
    MakeStorage(texture);
    if (x < 0 || y < 0 || x + width > texture->desc.width || y + height > texture->desc.height)
        return RENDER_ERROR_INVALID_ARG;
    if (RenderFormat_IsCompressed(texture->desc.format)) {
        // Blocks cannot be read through a framebuffer: the level comes back whole.
        if (x != 0 || y != 0 || width != texture->desc.width || height != texture->desc.height)
            return RENDER_ERROR_INVALID_ARG;
        m_gl.glActiveTexture(GL_TEXTURE0 + RENDER_MAX_STAGES);
        m_gl.glBindTexture(GL_TEXTURE_2D, texture->name);
        // The pitch plays no part here: out must have room for the whole level as packed blocks.
        m_gl.glGetCompressedTexImage(GL_TEXTURE_2D, 0, out);
        m_gl.glBindTexture(GL_TEXTURE_2D, 0);
        return RENDER_OK;
    }
    const int32_t bytes = RenderFormat_BytesPerPixel(texture->desc.format);
    if (pitch == 0) pitch = width * bytes;
    const GLFormat format = ToGL(texture->desc.format);
    // Texture rows already run from the top, so one call reads them all without a flip.
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, FramebufferFor(&source.id, 1, 0));
    // Pack row length is in pixels, so the pitch should be a whole number of them: 1024 bytes of
    // RGBA8 gives 256.
    m_gl.glPixelStorei(GL_PACK_ROW_LENGTH, pitch / bytes);
    m_gl.glReadPixels(x, y, width, height, format.format, format.type, out);
    m_gl.glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_boundFramebuffer);
    return RENDER_OK;
}

// Copies one texture's whole picture into another of the same size, merging the samples if the
// source is multisampled. When the sizes differ or the destination is multisampled, nothing
// happens and nothing is reported.
void GLRenderDevice::ResolveTexture(TextureHandle destination, TextureHandle source)
{
    const GLTexture* to = m_textures.Get(destination.id);
    const GLTexture* from = m_textures.Get(source.id);
    if (to == nullptr || from == nullptr || to->desc.samples > 1 || to->desc.width != from->desc.width ||
        to->desc.height != from->desc.height)
        return;
    // As the source, the picture must be in the texture to be read. As the destination, an old
    // picture left on the back buffer would later be copied over the resolved one.
    if (m_standIn != 0 && (destination.id == m_standIn || source.id == m_standIn)) EndStandIn();
    // The source's picture is read, which is a use; the destination's is replaced whole.
    DroppedBeforeUse(source.id, false);
    DroppedBeforeUse(destination.id, true);
    MakeStorage(source.id);
    MakeStorage(destination.id);
    // Both are looked up before either is bound. Making the second would otherwise put
    // m_boundFramebuffer back over the first.
    const GLuint read = FramebufferFor(&source.id, 1, 0);
    const GLuint draw = FramebufferFor(&destination.id, 1, 0);
    m_gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, read);
    m_gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw);
    // A blit is cut to the scissor box like a draw, and would leave the rest of the destination
    // unchanged.
    m_gl.glDisable(GL_SCISSOR_TEST);
    m_gl.glBlitFramebuffer(0, 0, from->desc.width, from->desc.height, 0, 0, to->desc.width, to->desc.height,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (m_rasterizer.scissor) m_gl.glEnable(GL_SCISSOR_TEST);
    m_gl.glBindFramebuffer(GL_FRAMEBUFFER, m_boundFramebuffer);
}
