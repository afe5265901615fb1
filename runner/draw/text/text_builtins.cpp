// The text built-ins: draw_text and its forms, string_width and string_height.
#include "runner/draw/text/text_builtins.h"

#include <cmath>

#include "runner/core/value/value.h"
#include "runner/draw/text/text.h"
#include "runner/script/argument_getters.h"

namespace {

// The measures round their separation and width (halves away from zero)
// where the draw built-ins truncate them.
int32_t TextBuiltin_RoundedInt(const RValue* args, int32_t index)
{
    const double value = Arg_GetReal(args, index);
    // NaN has to be caught first: fmax and fmin pass over a NaN and return the other operand, so
    // it would come out as the lowest int instead of 0.
    if (std::isnan(value)) return 0;
    // Clamped before the cast, since converting a double outside the int range is undefined. 2.5
    // gives 3, -2.5 gives -3, and 1e12 gives 2147483647.
    return static_cast<int32_t>(std::round(std::fmin(std::fmax(value, -2147483648.0), 2147483647.0)));
}

// The five trailing arguments that the coloured forms share: four colours, then one alpha for the
// whole text.
struct TextBuiltinColours {
    uint32_t c[4];
    float alpha;
};

// Reads arguments first to first + 4 in order. With first = 3 the colours are arguments 3 to 6 and
// alpha is argument 7, so the caller must have that many.
TextBuiltinColours TextBuiltin_Colours(const RValue* args, int32_t first)
{
    TextBuiltinColours colours{};
    for (int32_t i = 0; i < 4; ++i) colours.c[i] = static_cast<uint32_t>(Arg_GetInt32(args, first + i));
    colours.alpha = Arg_GetFloat(args, first + 4);
    return colours;
}

}  // namespace

void F_DrawText(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Arguments go into locals before the call because C++ does not fix the order in which a
    // call's arguments are evaluated. At most one getter is left inside the call, so they run in
    // argument order; the other forms do the same.
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    // The two -1 values ask for the font's line height as separation and for no wrapping.
    GR_Text_Draw(x, y, Arg_GetString(args, 2), -1, -1);
}

void F_DrawTextExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const char* text = Arg_GetString(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    // The wrap width is the last argument, so reading it inside the call still keeps the order.
    GR_Text_Draw(x, y, text, separation, Arg_GetInt32(args, 4));
}

void F_DrawTextColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const char* text = Arg_GetString(args, 2);
    const TextBuiltinColours k = TextBuiltin_Colours(args, 3);
    GR_Text_DrawColour(x, y, text, -1, -1, k.c[0], k.c[1], k.c[2], k.c[3], k.alpha);
}

void F_DrawTextExtColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const char* text = Arg_GetString(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    const int32_t width = Arg_GetInt32(args, 4);
    // Separation and width take arguments 3 and 4, which moves the colours to 5 to 8 and alpha to
    // 9.
    const TextBuiltinColours k = TextBuiltin_Colours(args, 5);
    GR_Text_DrawColour(x, y, text, separation, width, k.c[0], k.c[1], k.c[2], k.c[3], k.alpha);
}

void F_DrawTextTransformed(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const char* text = Arg_GetString(args, 2);
    const float xscale = Arg_GetFloat(args, 3);
    const float yscale = Arg_GetFloat(args, 4);
    // The angle is in degrees; the drawing code turns it into radians.
    GR_Text_DrawTransformed(x, y, text, -1, -1, xscale, yscale, Arg_GetFloat(args, 5));
}

void F_DrawTextExtTransformed(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const char* text = Arg_GetString(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    const int32_t width = Arg_GetInt32(args, 4);
    const float xscale = Arg_GetFloat(args, 5);
    const float yscale = Arg_GetFloat(args, 6);
    GR_Text_DrawTransformed(x, y, text, separation, width, xscale, yscale, Arg_GetFloat(args, 7));
}

void F_DrawTextTransformedColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const char* text = Arg_GetString(args, 2);
    const float xscale = Arg_GetFloat(args, 3);
    const float yscale = Arg_GetFloat(args, 4);
    const float angle = Arg_GetFloat(args, 5);
    // Two scales and the angle come before the colours, so these are arguments 6 to 9 and alpha is
    // 10.
    const TextBuiltinColours k = TextBuiltin_Colours(args, 6);
    GR_Text_DrawTransformedColour(x, y, text, -1, -1, xscale, yscale, angle, k.c[0], k.c[1], k.c[2], k.c[3], k.alpha);
}

void F_DrawTextExtTransformedColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    const char* text = Arg_GetString(args, 2);
    const int32_t separation = Arg_GetInt32(args, 3);
    const int32_t width = Arg_GetInt32(args, 4);
    const float xscale = Arg_GetFloat(args, 5);
    const float yscale = Arg_GetFloat(args, 6);
    const float angle = Arg_GetFloat(args, 7);
    // The longest form: separation, width, two scales and the angle come first, so the colours are
    // arguments 8 to 11 and alpha is 12.
    const TextBuiltinColours k = TextBuiltin_Colours(args, 8);
    GR_Text_DrawTransformedColour(x, y, text, separation, width, xscale, yscale, angle, k.c[0], k.c[1], k.c[2], k.c[3],
                                  k.alpha);
}

void F_StringWidth(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The width is measured as an int and handed back as a real.
    RValue_AssignReal(&result, GR_Text_StringWidth(Arg_GetString(args, 0), -1));
}

void F_StringHeight(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    RValue_AssignReal(&result, GR_Text_StringHeight(Arg_GetString(args, 0), -1, -1));
}

void F_StringWidthExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    TextBuiltin_RoundedInt(args, 1);  // the separation is read, and changes no width
    // A width of -0.4 rounds to 0 and so counts as a real wrap width, while -0.5 rounds to -1 and
    // turns wrapping off.
    RValue_AssignReal(&result, GR_Text_StringWidth(text, TextBuiltin_RoundedInt(args, 2)));
}

void F_StringHeightExt(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const char* text = Arg_GetString(args, 0);
    // Rounded before its sign is looked at: -1 stands for the line height, but -0.4 becomes a
    // separation of 0.
    const int32_t separation = TextBuiltin_RoundedInt(args, 1);
    RValue_AssignReal(&result, GR_Text_StringHeight(text, separation, TextBuiltin_RoundedInt(args, 2)));
}
