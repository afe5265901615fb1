// Surfaces as the buffers see them: size, pixel width and the pixels
// themselves, through the buffers' hooks.
#include <cstring>

#include "runner/buffers/buffer_hooks.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"

namespace {

// Gives buffers a way to measure a surface and to copy its whole pixel block out or in.
// ReadSurface and WriteSurface both ask SurfaceInfo first, which fails on a zero format or a size
// below 1, so neither goes on with a surface it can't measure. Surface_InstallBufferHooks puts
// these functions in the shared hook table.
bool SurfaceInfo(int32_t surface, BufferSurfaceInfo* info)
{
    const uint32_t format = GR_Surface_GetFormat(surface);
    if (format == 0) return false;
    info->width = GR_Surface_GetWidth(surface);
    info->height = GR_Surface_GetHeight(surface);
    info->bytesPerPixel = SurfaceFormat_BytesPerPixel(format);
    return info->width > 0 && info->height > 0;
}

bool ReadSurface(int32_t surface, uint8_t* pixels)
{
    BufferSurfaceInfo info;
    if (!SurfaceInfo(surface, &info)) return false;
    uint8_t* read = GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, info.width, info.height);
    if (read == nullptr) return false;
    // The caller's block must hold the full size: 4 by 2 pixels at 4 bytes each take 32 bytes.
    std::memcpy(pixels, read, static_cast<size_t>(info.width) * info.height * info.bytesPerPixel);
    delete[] read;
    return true;
}

int32_t WriteSurface(int32_t surface, const uint8_t* pixels)
{
    BufferSurfaceInfo info;
    if (!SurfaceInfo(surface, &info)) return 0;
    Graphics::WritePixels(pixels, GR_Surface_GetTexture(surface), 0, 0, info.width, info.height);
    return 1;
}

}  // namespace

void Surface_InstallBufferHooks()
{
    g_BufferHooks.surfaceExists = GR_Surface_Exists;
    g_BufferHooks.surfaceInfo = SurfaceInfo;
    g_BufferHooks.readSurface = ReadSurface;
    g_BufferHooks.writeSurface = WriteSurface;
}
