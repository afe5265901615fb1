// gif_open, gif_add_surface, gif_save and gif_save_buffer.
#include "runner/gfx/gif_builtins.h"

#include <memory>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/value/value.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/image/gif_writer.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"
#include "runner/storage/load_save.h"

namespace {

// The surface as a frame: 0 when added (or dropped because the surface could
// not be read), -1 for a GIF or surface that does not exist or of another format.
int32_t GifBuiltins_AddSurface(int32_t id, int32_t surface, int32_t delay, int32_t xOffset, int32_t yOffset,
                               bool quantise)
{
    // Existence is settled first, because the format, size and pixels are all asked of the surface
    // afterwards.
    if (!GifWriter_Exists(id) || !GR_Surface_Exists(surface)) return -1;
    const uint32_t format = GR_Surface_GetFormat(surface);
    // The one format accepted has four bytes a pixel, which the cast to 32-bit pixels below
    // depends on.
    if (format != 6) {
        g_ErrorConsole->Output("gif_add_surface - can't add surface with format %s, must be %s\n",
                                GR_Surface_FormatName(format), "surface_rgba8unorm");
        return -1;
    }
    // The size limit concerns quantised frames only; a frame for the fixed palette goes on to the
    // writer whatever the GIF's size.
    if (quantise && GifWriter_TooSmallToQuantise(id)) {
        Error_Show("Gif too small");
        return -1;
    }
    const int32_t width = GR_Surface_GetWidth(surface);
    const int32_t height = GR_Surface_GetHeight(surface);
    // The read-back buffer is owned here and freed on return, so the writer must have finished
    // with the pixels by the time GifWriter_AddFrame returns.
    const std::unique_ptr<uint8_t[]> read(GR_Surface_ReadPixels(GR_Surface_GetTexture(surface), 0, 0, width, height));
    if (read == nullptr) return 0;
    return GifWriter_AddFrame(id, reinterpret_cast<const uint32_t*>(read.get()), width, height, delay, xOffset, yOffset,
                              quantise);
}

}  // namespace

void F_GifOpen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The result holds -1 from the start, so a return before the GIF is opened already reports
    // failure.
    RValue_InitReal(&result, -1.0);
    if (argc < 2) {
        Error_Show("gif_open: must specify dimensions for gif");
        return;
    }
    uint32_t background = 0;
    if (argc >= 3) background = Arg_GetUInt32(args, 2);
    // The writer gets a null pointer when no background was given, which keeps that case apart
    // from a given background of 0.
    const int32_t id = GifWriter_Open(Arg_GetInt32(args, 0), Arg_GetInt32(args, 1), argc >= 3 ? &background : nullptr);
    RValue_AssignReal(&result, id);
}

// Without a sixth argument the quantiser picks the colours; 0 asks for the fixed palette.
void F_GifAddSurface(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Optional arguments are read only when argc shows they are there. With four arguments, for
    // example, the x offset comes from args[3], the y offset is 0 and the quantiser is used.
    const bool quantise = argc < 6 || Arg_GetInt32(args, 5) != 0;
    const int32_t xOffset = argc >= 4 ? Arg_GetInt32(args, 3) : 0;
    const int32_t yOffset = argc >= 5 ? Arg_GetInt32(args, 4) : 0;
    const int32_t delay = Arg_GetInt32(args, 2);
    const int32_t surface = SurfaceBuiltin_Surface(args, 1);
    const int32_t id = Arg_GetInt32(args, 0);
    RValue_InitReal(&result, GifBuiltins_AddSurface(id, surface, delay, xOffset, yOffset, quantise));
}

void F_GifSave(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    const int32_t id = Arg_GetInt32(args, 0);
    const char* path = Arg_GetString(args, 1);
    std::vector<uint8_t> bytes;
    // The GIF is finished before the path is looked at, so a null path still gives -1 but only
    // after GifWriter_Finish has run. On success the result is 0, not an id.
    if (!GifWriter_Finish(id, &bytes)) return;
    // Saved as buffer_save saves: the name is one in the save area.
    RValue_AssignReal(&result, path != nullptr && LoadSave_WriteSaveFile(path, bytes.data(), bytes.size()) ? 0.0 : -1.0);
}

void F_GifSaveBuffer(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1.0);
    std::vector<uint8_t> bytes;
    if (!GifWriter_Finish(Arg_GetInt32(args, 0), &bytes)) return;
    // The bytes are moved into the new buffer instead of copied, so the vector must not be used
    // after this. The result is whatever GifWriter_AdoptAsBuffer returns, where gif_save gives 0.
    RValue_AssignReal(&result, GifWriter_AdoptAsBuffer(std::move(bytes)));
}
