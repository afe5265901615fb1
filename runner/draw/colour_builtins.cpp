// The colour built-ins: components, hue/saturation/value and merging.
#include "runner/core/value/value.h"
#include "runner/draw/draw_args.h"
#include "runner/draw/draw_builtins.h"
#include "runner/gfx/draw_colour.h"
#include "runner/script/argument_getters.h"

namespace {

uint32_t ColourBuiltin_Colour(const RValue* args, int32_t argc, int32_t index)
{
    // Asks for index + 1 values: with index 0 and argc 0 the position reads as undefined instead
    // of past the end of args.
    const DrawArgs read(args, argc, index + 1);
    return static_cast<uint32_t>(Arg_GetInt32(read, index));
}

// Shared by the hue, saturation and value getters, which each take one field of the full
// conversion.
ColourHSV ColourBuiltin_HSV(int32_t argc, const RValue* args)
{
    ColourHSV hsv{};
    Colour_RGBToHSV(&hsv, ColourBuiltin_Colour(args, argc, 0));
    return hsv;
}

}  // namespace

void F_MakeColourRGB(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // All three components are read through the padded view, so a call with fewer arguments stays
    // within its values.
    const DrawArgs read(args, argc, 3);
    const auto colour =
        GR_MakeColourRGB(static_cast<uint32_t>(Arg_GetInt32(read, 0)), static_cast<uint32_t>(Arg_GetInt32(read, 1)),
                         static_cast<uint32_t>(Arg_GetInt32(read, 2)));
    // Goes through int32_t, so a colour with the top bit set comes back negative: 0xFF000000 gives
    // -16777216.
    RValue_AssignReal(&result, static_cast<double>(static_cast<int32_t>(colour)));
}

void F_MakeColourHSV(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 3);
    ColourHSV hsv{};
    // Hue, saturation and value are passed on as floats, with no clamping in this handler.
    ColourHSV_Make(&hsv, Arg_GetFloat(read, 0), Arg_GetFloat(read, 1), Arg_GetFloat(read, 2));
    RValue_AssignReal(&result, static_cast<double>(Colour_HSVToRGB(hsv)));
}

void F_ColourGetRed(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, GR_ColourGetRed(ColourBuiltin_Colour(args, argc, 0)));
}

void F_ColourGetGreen(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, GR_ColourGetGreen(ColourBuiltin_Colour(args, argc, 0)));
}

void F_ColourGetBlue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, GR_ColourGetBlue(ColourBuiltin_Colour(args, argc, 0)));
}

void F_ColourGetHue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Returned on the scale Colour_RGBToHSV uses, with no conversion here.
    RValue_AssignReal(&result, ColourBuiltin_HSV(argc, args).hue);
}

void F_ColourGetSaturation(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, ColourBuiltin_HSV(argc, args).saturation);
}

void F_ColourGetValue(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, ColourBuiltin_HSV(argc, args).value);
}

// The third argument is the merge amount, read as a float and not limited to a range here.
void F_MergeColour(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 3);
    const auto colour1 = static_cast<uint32_t>(Arg_GetInt32(read, 0));
    const auto colour2 = static_cast<uint32_t>(Arg_GetInt32(read, 1));
    RValue_AssignReal(&result, Colour_Merge(colour1, colour2, Arg_GetFloat(read, 2)));
}
