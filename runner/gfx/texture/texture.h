// Device textures: one image with its size and surface format, an optional
// CPU copy of its pixels, optionally the encoded image it was made from
// (decoded only when it first reaches the device), and the device resources
// made from it. A texture is made off the device, goes onto it at its first
// binding, prefetch or copy-in, may be dropped from it again (flush, display
// reset, device loss) and remade from its CPU copy or encoded data, and ends
// with Graphics::FreeTexture. Main thread only.
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

// Texture::flags
enum TextureFlags : uint32_t {
    TEXTURE_UNSCALED = 2,     // exempt from the global texture scale
    TEXTURE_WANTS_MIPS = 16,  // marked for mipmaps
    TEXTURE_ON_DEVICE = 128,
    TEXTURE_KEEP_ON_FLUSH = 256,  // kept when all textures are flushed without force
    TEXTURE_WITH_DEPTH = 512,     // a render target that gets a depth buffer
};

// Creation flags of Graphics::CreateTexture.
enum TextureCreateFlags : uint32_t {
    TEXCREATE_RENDER_TARGET = 2,  // no CPU copy, no mips
    TEXCREATE_DEPTH = 4,          // with a depth buffer; only with a render target
    TEXCREATE_MIPMAPS = 32,
    TEXCREATE_KEEP = 64,
};

// TextureResources::flags
enum TextureResourceFlags : uint32_t {
    RESOURCES_RESOLVE_PENDING = 1,
    RESOURCES_MULTISAMPLED = 2,
    RESOURCES_MIP_CAPABLE = 4,
    RESOURCES_MIPS_GENERATED = 8,
    RESOURCES_DEPTH_WANTED = 16,  // a depth buffer is made on first use
};

// The device objects of a texture on the device. The device texture is what
// stages sample; a multisampled target draws into its own texture and is
// resolved into the device texture before it is read.
struct TextureResources {
    TextureDesc desc;
    TextureHandle texture;
    TextureHandle multisampled;
    DepthStencilHandle depth;
    uint32_t generation = 0;  // the device generation the objects belong to
    int32_t samples = 1;      // of the colour target the depth buffer goes with
    uint32_t flags = 0;
};

struct Texture {
    uint32_t format = 6;  // surface format code
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipLimit = 0;  // non-zero: at most limit + 1 levels
    int32_t page = -1;      // texture id of the owning page
    uint32_t flags = 0;
    TextureResources* resources = nullptr;
    uint8_t* pixelBlock = nullptr;  // the CPU copy: owned block and the pixels in it
    uint8_t* pixels = nullptr;
    const uint8_t* pendingData = nullptr;  // the encoded image the texture was made from
    uint32_t pendingSize = 0;
    Texture* next = nullptr;  // every texture, newest first
};

// What the texture-making routines report about the image.
struct TextureInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;
    int32_t reserved = 0;
    int32_t format = 0;
    int32_t mipLevel = -1;
    int32_t sourceFormat = 0;
};

// Surface formats: 1 to 5 block-compressed, 6 RGBA8, 9 R16 float, 10 R32
// float, 11 RGBA4, 12 R8, 13 RG8, 14 RGBA16 float, 15 RGBA32 float; the
// texture layer's own 100 to 113 for the ASTC block sizes, in the order of
// RenderFormat (made only from ASTC files).
// Bytes per pixel of CPU copies and uploads (1 for the compressed formats
// and unknown codes).
int32_t SurfaceFormat_BytesPerPixel(uint32_t format);
// False for a code the device has no format for.
bool SurfaceFormat_ToRender(uint32_t format, RenderFormat* out);

// Mip modes of EnsureTextureOnDevice and UploadTexture: -1 leaves the chain
// as it is, 0 no mips, 1 mips for every mip-capable texture, 2 only for
// textures marked for mipmaps.
namespace Graphics {

// Textures never exceed this, whatever the device offers.
constexpr int32_t kTextureSizeLimit = 16384;

void SetMaxTextureSize(int32_t size);
int32_t GetMaxTextureSize();

Texture* CreateTexture(int32_t width, int32_t height, uint32_t mipLimit, uint32_t createFlags, uint32_t format,
                       int32_t unused = 0);
Texture* CreateTextureRaw(const void* pixels, int32_t size, int32_t width, int32_t height, TextureInfo* info,
                          uint32_t format);
// Reads only the header: the texture keeps the data and decodes it when it
// first goes onto the device. Data outside the game-data file and the
// runner's resources is the texture's from here on, a block made with new[],
// and is freed with it. Null for data of no known kind.
Texture* CreateTextureFromData(const void* data, uint32_t size, TextureInfo* info, uint32_t format, bool scalable);
Texture* CreateWhiteTexture();
Texture* CreateFrameTarget(int32_t width, int32_t height);

// Copies pixels into the CPU copy (and onto the device when the texture is
// there), extending the image by one pixel right and down where the
// texture is larger. False, with a console line, on a format mismatch or too
// little data.
bool CopySurface(Texture* texture, int32_t unused, int32_t width, int32_t height, const void* pixels, int32_t size,
                 uint32_t format);
bool UpdateTextureRegion(Texture* texture, int32_t x, int32_t y, int32_t width, int32_t height);

void EnsureTextureOnDevice(Texture* texture, bool resolve, int32_t mipMode, const uint8_t* pixels, int32_t width,
                           int32_t height);
void UploadTexture(Texture* texture, int32_t mipMode, const uint8_t* pixels, int32_t width, int32_t height);
void PrefetchTexture(Texture* texture);
void PrefetchTextureData(Texture* texture, const uint8_t* pixels, int32_t width, int32_t height);
void PreloadTexture(Texture* texture);
void SetTexturePriority(Texture* texture, int32_t priority);
void ReleaseTextureResources(Texture* texture);
// Makes the depth buffer of a render target that wants one and has none yet,
// cleared to depth 1 and stencil 0, the values every clear gives; true when
// the target has one after the call.
bool EnsureDepthOnDevice(Texture* texture);
// Whether the target wants a depth buffer that is not made yet: then a clear
// of depth and stencil has nothing to do.
bool DepthStillUnmade(const Texture* texture);
// Drops the device copy; the CPU copy and encoded data stay for remaking it.
void FlushTexture(Texture* texture);
void FlushAllTextures(bool force);
void FreeTexture(Texture* texture);
// The list of every texture, newest first.
Texture* FirstTexture();

// Stages 0 to 7. Binding null binds the white texture.
void SetTexture(int32_t stage, Texture* texture);
void BindTexture(int32_t stage, Texture* texture, bool force);
void UnbindAllTextures();
Texture* GetAppliedTexture(int32_t stage);
// Shader-resource bindings made since the start.
uint32_t GetTextureBindCount();

// The render-target stack: 9 entries of 4 colour targets and a depth target;
// entry 0 without targets is the back buffer.
constexpr int32_t kRenderTargetStackSize = 9;
bool SetRenderTarget(int32_t slot, Texture* texture);
bool PushRenderTargets();
bool PopRenderTargets();
void ApplyRenderTargets();
int32_t GetRenderTargetDepth();
Texture* GetRenderTarget(int32_t slot);
Texture* GetDepthTarget();

bool SurfaceFormatSupported(uint32_t format);
void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
void GetViewport(int32_t out[4]);
void SetScissor(int32_t x, int32_t y, int32_t width, int32_t height);

// The two textures the device layer keeps: the 16 x 16 white texture bound
// in place of none, and the frame render target every frame is drawn into.
Texture* GetWhiteTexture();
Texture* GetFrameTarget();
void FreeDefaultTextures();
void ResetDefaultTextures();
void ResetFrameTarget();

}  // namespace Graphics

void Texture_FreeAll();

// The device code's entry points: one stage or all of them bound to none,
// every texture dropped from a device that is going away, and the largest
// texture size the device takes.
void Textures_UnbindStage(int32_t stage);
void Textures_UnbindAllStages();
void Textures_ReleaseAllDeviceObjects();
void Textures_SetMaxSize(int32_t size);
