/*
 * Maps surface format numbers to bytes per pixel and to the renderer's own formats. The two tables
 * are separate and cover different numbers: the BC and ASTC formats have a render format, but only
 * the default entry in the size table.
 */
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_internal.h"

int32_t SurfaceFormat_BytesPerPixel(uint32_t format)
{
    switch (format) {
    case 6: return 4;
    case 9: return 2;
    case 10: return 4;
    case 11: return 2;
    case 12: return 1;
    case 13: return 2;
    case 14: return 8;
    case 15: return 16;
    default: return 1;
    }
}

bool SurfaceFormat_ToRender(uint32_t format, RenderFormat* out)
{
    // The output is written only when the answer is true.
    switch (format) {
    case 1:
    case 2: *out = RenderFormat::BC1; return true;
    case 3:
    case 4: *out = RenderFormat::BC2; return true;
    case 5: *out = RenderFormat::BC3; return true;
    case 6: *out = RenderFormat::RGBA8; return true;
    case 9: *out = RenderFormat::R16F; return true;
    case 10: *out = RenderFormat::R32F; return true;
    case 11: *out = RenderFormat::RGBA4; return true;
    case 12: *out = RenderFormat::R8; return true;
    case 13: *out = RenderFormat::RG8; return true;
    case 14: *out = RenderFormat::RGBA16F; return true;
    case 15: *out = RenderFormat::RGBA32F; return true;
    default: break;
    }
    // The accepted range is 100 to 113. It relies on the ASTC entries of RenderFormat following
    // each other in the same order: 103 becomes ASTC_4x4 + 3.
    if (format >= kSurfaceFormatAstcFirst && format <= kSurfaceFormatAstcFirst + 13) {
        *out = static_cast<RenderFormat>(static_cast<int32_t>(RenderFormat::ASTC_4x4) +
                                         static_cast<int32_t>(format - kSurfaceFormatAstcFirst));
        return true;
    }
    return false;
}
