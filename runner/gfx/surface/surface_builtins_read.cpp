// Built-ins that copy surfaces, read their pixels back and save surfaces
// and the screen as PNG files.
#include <algorithm>
#include <cstring>
#include <memory>

#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/state/render_state_manager.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/surface/surface_pixel_values.h"
#include "runner/gfx/surface/surface_pixels.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/image/png_file.h"
#include "runner/lang/array_builtins.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/window_base/window_record.h"

namespace {

// The destination becomes the target around a quad drawn from the source,
// without blending or depth test so the source's pixels land as they are.
void SurfaceRead_Copy(int32_t destination, int32_t x, int32_t y, int32_t source, int32_t sx, int32_t sy, int32_t width,
                      int32_t height)
{
    // Nothing has been pushed yet, so a refused target can return at once. Past this point the
    // target and the render states must both be put back.
    if (!GR_Surface_SetTarget(0, destination)) return;
    g_RenderStateManager.PushStates();
    g_RenderStateManager.SetRenderState(12, 0);
    g_RenderStateManager.SetRenderState(1, 0);
    GR_Surface_Copy(GR_Surface_GetTexture(destination), x, y, GR_Surface_GetTexture(source), sx, sy, width, height);
    // Undone in the reverse of the order they were set: the caller's states return first, then the
    // previous target. Leaving out either would let this copy affect later drawing.
    g_RenderStateManager.PopStates(false);
    GR_Surface_ResetTarget();
}

}  // namespace

void F_SurfaceCopy(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t destination = SurfaceBuiltin_Surface(args, 0);
    const int32_t source = SurfaceBuiltin_Surface(args, 3);
    // Both surfaces are checked before the target changes, so a missing one leaves the drawing
    // state alone. If both are missing, only the destination is reported.
    if (!SurfaceBuiltin_Exists(destination) || !SurfaceBuiltin_Exists(source)) return;
    // The whole source is copied: from 0, 0 at its own width and height.
    SurfaceRead_Copy(destination, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), source, 0, 0,
                     GR_Surface_GetWidth(source), GR_Surface_GetHeight(source));
}

void F_SurfaceCopyPart(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t destination = SurfaceBuiltin_Surface(args, 0);
    const int32_t source = SurfaceBuiltin_Surface(args, 3);
    if (!SurfaceBuiltin_Exists(destination) || !SurfaceBuiltin_Exists(source)) return;
    SurfaceRead_Copy(destination, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), source, Arg_GetInt32(args, 4),
                     Arg_GetInt32(args, 5), Arg_GetInt32(args, 6), Arg_GetInt32(args, 7));
}

namespace {

void SurfaceRead_Pixel(RValue& result, RValue* args)
{
    // Stays 0 if the surface is missing or the read gives no pixels.
    RValue_AssignReal(&result, 0.0);
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    const uint32_t format = GR_Surface_GetFormat(surface);
    // Reads a block of one pixel. It was allocated as an array and belongs to this function once
    // returned.
    uint8_t* pixel =
        GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), 1, 1);
    if (pixel == nullptr) return;
    const int32_t read = Surface_PixelToValue(&result, pixel, static_cast<int32_t>(format));
    // Released before the error check, so the unsupported-format path doesn't leak it.
    delete[] pixel;
    // A return of -1 means the format has no conversion to a script value.
    if (read == -1)
        Error_Show("F_SurfaceGetPixelExt trying to get pixel from surface with unsupported format %s",
                   GR_Surface_FormatName(format));
}

}  // namespace

void F_SurfaceGetPixelExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SurfaceRead_Pixel(result, args);
}

void F_SurfaceGetPixel(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    SurfaceRead_Pixel(result, args);
    // A real holds the pixel packed in one number, and the mask keeps its low 24 bits: 0xFF336699
    // becomes 0x336699. The value goes through 64 bits because a packed pixel with its top bit set
    // is too large for a signed 32-bit integer. The 0 left by a failed read stays 0.
    if (RValue_Kind(&result) == VALUE_REAL) {
        const auto colour = static_cast<uint32_t>(Real_TruncateToInt64(result.real));
        RValue_AssignReal(&result, static_cast<double>(colour & 0xFFFFFFu));
    } else if (RValue_Kind(&result) == VALUE_ARRAY) {
        // A format that yields an array is held to three entries, matching the three bytes kept
        // for a packed pixel.
        RefArray_Resize(result.arr, 3);
    }
}

namespace {

void SurfaceRead_Save(RValue* args, bool part, const char* formatMessage)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    const uint32_t format = GR_Surface_GetFormat(surface);
    // The pixels go to the PNG writer just as they were read, with no conversion, so any other
    // format is refused. formatMessage must hold two %s, for the format found and the one
    // required.
    if (format != 6) {
        Error_Show(formatMessage, GR_Surface_FormatName(format), "surface_rgba8unorm");
        return;
    }
    const char* file = Arg_GetString(args, 1);
    int32_t x = 0;
    int32_t y = 0;
    // The whole surface is the default, and a part save replaces all four values with arguments 2
    // to 5.
    int32_t width = GR_Surface_GetWidth(surface);
    int32_t height = GR_Surface_GetHeight(surface);
    if (part) {
        x = Arg_GetInt32(args, 2);
        y = Arg_GetInt32(args, 3);
        width = Arg_GetInt32(args, 4);
        height = Arg_GetInt32(args, 5);
    }
    uint8_t* pixels = GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), x, y, width, height);
    // A failed read ends here without an error from this function, and no file is written.
    if (pixels == nullptr) return;
    write_png_file(file, pixels, width, height);
    delete[] pixels;
}

}  // namespace

void F_SurfaceSave(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SurfaceRead_Save(args, false, "F_SurfaceSave: surface format is %s but must be %s");
}

void F_SurfaceSavePart(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SurfaceRead_Save(args, true, "F_SurfaceSavePart: surface format is %s but must be %s");
}

namespace {

// The frame is read from the frame target, every pixel made opaque.
void ScreenRead_Save(const char* file, int32_t x, int32_t y, int32_t width, int32_t height, const char* message)
{
    uint32_t format = 0;
    // Width and height are passed by address, so the size worked out below uses what GrabScreen
    // leaves in them. The unique_ptr owns the block, which is released on the format error as well
    // as after saving.
    std::unique_ptr<uint8_t[]> pixels(Graphics::GrabScreen(x, y, &width, &height, &format));
    if (pixels == nullptr) return;
    if (format != 6) {
        // This message must hold one %s, where the one for SurfaceRead_Save holds two.
        Error_Show(message, GR_Surface_FormatName(format));
        return;
    }
    const size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    // Alpha is the fourth byte of each pixel. A 2 by 1 image has 8 bytes, so bytes 3 and 7 are set
    // to 255.
    for (size_t i = 3; i < size; i += 4) pixels[i] = 255;
    write_png_file(file, pixels.get(), width, height);
}

}  // namespace

// What the player sees of the room: the rectangle the application surface is shown in.
void F_ScreenSave(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* file = Arg_GetString(args, 0);
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GfxHooks_AppSurfaceDrawRect(&left, &top, &right, &bottom);
    // The hook gives edges, so the size is their difference: left 100 and right 740 make a width
    // of 640.
    ScreenRead_Save(file, left, top, right - left, bottom - top,
                    "screen_save() trying to save screen from surface with unsupported format %s");
}

void F_ScreenSavePart(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const char* file = Arg_GetString(args, 0);
    int32_t x = Arg_GetInt32(args, 1);
    int32_t y = Arg_GetInt32(args, 2);
    int32_t width = Arg_GetInt32(args, 3);
    int32_t height = Arg_GetInt32(args, 4);
    // A start left of the window loses the part outside it: x -10 with width 100 becomes x 0 with
    // width 90. The width must change before x is cleared. The same goes for y and height below.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // Cuts the far edges to the client area, using x and y after they were moved: with a client
    // width of 800 and x 750, a width of 90 becomes 50. A start beyond the edge gives a size below
    // 1.
    width = std::min(width, Window_GetClientWidth() - x);
    height = std::min(height, Window_GetClientHeight() - y);
    // A rectangle wholly outside the window writes no file and shows no error.
    if (width < 1 || height < 1) return;
    ScreenRead_Save(file, x, y, width, height,
                    "screen_save_part() trying to save screen from surface with unsupported format %s");
}
