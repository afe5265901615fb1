// draw_path, draw_self and the pixel read-backs.
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/draw/draw_args.h"
#include "runner/draw/draw_builtins.h"
#include "runner/draw/sprite/sprite_draw_builtins.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/graphics_results.h"
#include "runner/gfx/surface/surface_pixel_values.h"
#include "runner/lang/array_builtins.h"
#include "runner/paths/path.h"
#include "runner/script/argument_getters.h"

namespace {

// The pixel of the current target that the room position is drawn to; false
// when none can be read.
bool DrawPixel_Read(RValue& result, int32_t argc, const RValue* args)
{
    const DrawArgs read(args, argc, 2);
    const float x = Arg_GetFloat(read, 0);
    const float y = Arg_GetFloat(read, 1);
    int32_t px = 0;
    int32_t py = 0;
    GR_RoomToTargetPixel(x, y, &px, &py);
    uint8_t pixel[16] = {};
    uint32_t format = 0;
    // Set before the read, so a failed read returns 0 to the caller.
    RValue_AssignReal(&result, 0.0);
    if (!GR_ReadTargetPixel(px, py, pixel, &format)) return false;
    Surface_PixelToValue(&result, pixel, static_cast<int32_t>(format));
    if (RValue_Kind(&result) == VALUE_REAL) {
        // Brings the number into the unsigned 32-bit range: -1 becomes 4294967295. F_DrawGetPixel
        // relies on this when it casts the result to uint32_t.
        const double value = result.real;
        RValue_AssignReal(&result, static_cast<double>(static_cast<uint32_t>(Real_TruncateToInt64(value))));
    }
    return true;
}

}  // namespace

void F_DrawPath(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Up to four positions are read, so shorter calls go through the padded copy.
    const DrawArgs read(args, argc, 4);
    const CPath* path = Path_Get(Arg_GetInt32(read, 0));
    if (path == nullptr) {
        Error_Show("Trying to drawn non-existing path.");
        return;
    }
    // With the flag set, Path_Draw gets a zero offset, and arguments 1 and 2 are never fetched.
    if (Arg_GetBool(read, 3)) {
        Path_Draw(path, 0.0f, 0.0f, true);
        return;
    }
    const float x = Arg_GetFloat(read, 1);
    Path_Draw(path, x, Arg_GetFloat(read, 2), false);
}

void F_DrawSelf(RValue&, CInstance* self, CInstance*, int32_t, RValue*)
{
    if (self != nullptr) Instance_DrawSelf(self);
}

void F_DrawGetPixelExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The success flag can be ignored because a failed read has already left 0 in result.
    DrawPixel_Read(result, argc, args);
}

void F_DrawGetPixel(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (!DrawPixel_Read(result, argc, args)) return;
    if (RValue_Kind(&result) == VALUE_REAL) {
        // Drops the top byte: 0xFF102030 becomes 0x102030.
        RValue_AssignReal(&result, static_cast<double>(static_cast<uint32_t>(result.real) & 0xFFFFFFu));
    } else if (RValue_Kind(&result) == VALUE_ARRAY && result.arr != nullptr) {
        // Shortened to the first three entries, dropping a fourth.
        RefArray_Resize(result.arr, 3);
    }
}
