// The shape built-ins: each reads its arguments and calls its shape routine.
#include "runner/core/value/value.h"
#include "runner/draw/draw_args.h"
#include "runner/draw/draw_builtins.h"
#include "runner/draw/shape/shapes.h"
#include "runner/gfx/draw_colour.h"
#include "runner/script/argument_getters.h"

namespace {

// The cast keeps the bit pattern, so a negative number wraps: -1 becomes 0xFFFFFFFF.
uint32_t ShapeArg_Colour(const RValue* args, int32_t index) { return static_cast<uint32_t>(Arg_GetInt32(args, index)); }

// Reads count floats from position first on.
template <int32_t N>
struct ShapeFloats {
    // Holds the values in script order, so f[i] is argument first + i; the callers below all start
    // at 0, which makes the two indexes equal.
    float f[N];
    ShapeFloats(const RValue* args, int32_t first)
    {
        // Nothing here checks the argument count: first + N must not exceed the count the caller
        // gave to DrawArgs, which is one more than the highest index it reads.
        for (int32_t i = 0; i < N; ++i) f[i] = Arg_GetFloat(args, first + i);
    }
};

}  // namespace

void F_DrawClear(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    // The OR sets the top byte to 255, so the clear is opaque whatever that byte held: 0x0000FF
    // becomes 0xFF0000FF.
    GR_Draw_Clear(ShapeArg_Colour(read, 0) | 0xFF000000u);
}

void F_DrawClearAlpha(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 2);
    const uint32_t colour = ShapeArg_Colour(read, 0);
    // The colour goes on without a forced top byte, since the alpha travels as its own float.
    GR_Draw_ClearAlpha(colour, Arg_GetFloat(read, 1));
}

void F_DrawPoint(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 2);
    const ShapeFloats<2> p(read, 0);
    GR_Draw_Point(p.f[0], p.f[1]);
}

void F_DrawPointColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 3);
    const ShapeFloats<2> p(read, 0);
    // The only argument read inside the call is this one, so its order against other reads cannot
    // vary.
    GR_Draw_PointColour(p.f[0], p.f[1], ShapeArg_Colour(read, 2));
}

void F_DrawLine(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 4);
    const ShapeFloats<4> p(read, 0);
    GR_Draw_Line(p.f[0], p.f[1], p.f[2], p.f[3]);
}

void F_DrawLineColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 6);
    const ShapeFloats<4> p(read, 0);
    // The first end's colour is read before the call and the second's within it, because the order
    // of evaluation among call arguments is unspecified; the other built-ins with several late
    // reads do the same.
    const uint32_t colour1 = ShapeArg_Colour(read, 4);
    GR_Draw_LineColour(p.f[0], p.f[1], p.f[2], p.f[3], colour1, ShapeArg_Colour(read, 5));
}

void F_DrawLineWidth(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 5);
    // The width is simply the fifth float, after the two end points, so one block read covers the
    // whole call.
    const ShapeFloats<5> p(read, 0);
    GR_Draw_LineWidth(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4]);
}

void F_DrawLineWidthColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 7);
    const ShapeFloats<5> p(read, 0);
    // The width takes index 4, which moves the two colours to 5 and 6, one place later than in
    // F_DrawLineColour.
    const uint32_t colour1 = ShapeArg_Colour(read, 5);
    GR_Draw_LineWidthColour(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], colour1, ShapeArg_Colour(read, 6));
}

void F_DrawRectangle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 5);
    const ShapeFloats<4> p(read, 0);
    // The outline flag follows the four coordinates and goes through the bool reader, not the
    // float block.
    GR_Draw_Rectangle(p.f[0], p.f[1], p.f[2], p.f[3], Arg_GetBool(read, 4));
}

void F_DrawRectangleColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 9);
    const ShapeFloats<4> p(read, 0);
    uint32_t c[4];
    // The corner colours are arguments 4 to 7, handed on in script order; the loop makes that
    // order of reading certain, and the outline flag follows at 8.
    for (int32_t i = 0; i < 4; ++i) c[i] = ShapeArg_Colour(read, 4 + i);
    GR_Draw_RectangleColour(p.f[0], p.f[1], p.f[2], p.f[3], c[0], c[1], c[2], c[3], Arg_GetBool(read, 8));
}

void F_DrawRoundRect(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 5);
    const ShapeFloats<4> p(read, 0);
    // Scripts give no corner radii here, so both are fixed at 10; F_DrawRoundRectExt takes them as
    // arguments.
    GR_Draw_RoundRect(p.f[0], p.f[1], p.f[2], p.f[3], 10.0f, 10.0f, Arg_GetBool(read, 4));
}

void F_DrawRoundRectColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 7);
    const ShapeFloats<4> p(read, 0);
    const uint32_t centre = ShapeArg_Colour(read, 4);
    const uint32_t edge = ShapeArg_Colour(read, 5);
    // Same fixed radii of 10 as the plain form, with the centre colour ahead of the edge colour.
    GR_Draw_RoundRectColour(p.f[0], p.f[1], p.f[2], p.f[3], 10.0f, 10.0f, centre, edge, Arg_GetBool(read, 6));
}

void F_DrawRoundRectExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 7);
    const ShapeFloats<7> p(read, 0);
    // The outline flag was read as the seventh float, so anything above zero sets it: 0.25 gives
    // an outline, 0 and -1 do not.
    GR_Draw_RoundRect(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], p.f[5], p.f[6] > 0.0f);
}

void F_DrawRoundRectColourExt(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 9);
    // Six floats cover the corners and both radii; colours start at 6, and the flag at 8 uses the
    // bool reader, unlike in F_DrawRoundRectExt.
    const ShapeFloats<6> p(read, 0);
    const uint32_t centre = ShapeArg_Colour(read, 6);
    const uint32_t edge = ShapeArg_Colour(read, 7);
    GR_Draw_RoundRectColour(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], p.f[5], centre, edge, Arg_GetBool(read, 8));
}

void F_DrawTriangle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 7);
    const ShapeFloats<7> p(read, 0);
    // Three points fill f[0] to f[5]; the outline flag is f[6], tested against zero as in
    // F_DrawRoundRectExt.
    GR_Draw_Triangle(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], p.f[5], p.f[6] > 0.0f);
}

void F_DrawTriangleColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 10);
    const ShapeFloats<6> p(read, 0);
    uint32_t c[3];
    // One colour per corner, in the order of the points: argument 6 + i belongs to the point at
    // f[2 * i] and f[2 * i + 1].
    for (int32_t i = 0; i < 3; ++i) c[i] = ShapeArg_Colour(read, 6 + i);
    GR_Draw_TriangleColour(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], p.f[5], c[0], c[1], c[2], Arg_GetBool(read, 9));
}

void F_DrawCircle(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 4);
    const ShapeFloats<3> p(read, 0);
    // Centre and radius take three floats, so the flag is at index 3.
    GR_Draw_Circle(p.f[0], p.f[1], p.f[2], Arg_GetBool(read, 3));
}

void F_DrawCircleColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 6);
    const ShapeFloats<3> p(read, 0);
    // The centre colour must be read and passed before the edge colour; swapping them would turn
    // the gradient inside out.
    const uint32_t centre = ShapeArg_Colour(read, 3);
    const uint32_t edge = ShapeArg_Colour(read, 4);
    GR_Draw_CircleColour(p.f[0], p.f[1], p.f[2], centre, edge, Arg_GetBool(read, 5));
}

void F_DrawEllipse(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 5);
    // Unlike the circle's centre and radius, these four floats are the two corners of a bounding
    // box.
    const ShapeFloats<4> p(read, 0);
    GR_Draw_Ellipse(p.f[0], p.f[1], p.f[2], p.f[3], Arg_GetBool(read, 4));
}

void F_DrawEllipseColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 7);
    const ShapeFloats<4> p(read, 0);
    const uint32_t centre = ShapeArg_Colour(read, 4);
    const uint32_t edge = ShapeArg_Colour(read, 5);
    GR_Draw_EllipseColour(p.f[0], p.f[1], p.f[2], p.f[3], centre, edge, Arg_GetBool(read, 6));
}

void F_DrawArrow(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 5);
    const ShapeFloats<5> p(read, 0);
    // The fifth float is the size of the arrow's head, after the start and end points.
    GR_Draw_Arrow(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4]);
}

void F_DrawButton(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 5);
    const ShapeFloats<4> p(read, 0);
    // The routine takes a number for the state, so the bool is reduced to exactly 1 or 0.
    GR_Draw_Button(p.f[0], p.f[1], p.f[2], p.f[3], Arg_GetBool(read, 4) ? 1 : 0);
}

void F_DrawHealthbar(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 11);
    // The four box coordinates come first, then the amount as the fifth float; colours, direction
    // and flags follow at 5 to 10.
    const ShapeFloats<5> p(read, 0);
    const uint32_t back = ShapeArg_Colour(read, 5);
    const uint32_t low = ShapeArg_Colour(read, 6);
    const uint32_t high = ShapeArg_Colour(read, 7);
    const int32_t direction = Arg_GetInt32(read, 8);
    const bool showBack = Arg_GetBool(read, 9);
    const bool showBorder = Arg_GetBool(read, 10);
    // Scripts supply only the low and high colours. The routine also wants one for the middle, so
    // an even merge of the two goes between them; the order must stay back, low, middle, high.
    GR_Draw_Healthbar(p.f[0], p.f[1], p.f[2], p.f[3], p.f[4], back, low, Colour_Merge(low, high, 0.5f), high, direction,
                      showBack, showBorder);
}
