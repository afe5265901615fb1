// The primitive-list built-ins.
#include "runner/core/value/value.h"
#include "runner/draw/draw_args.h"
#include "runner/draw/draw_builtins.h"
#include "runner/draw/shape/shapes.h"
#include "runner/script/argument_getters.h"

void F_DrawPrimitiveBegin(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 1);
    // Texture -1 makes GR_Draw_PrimitiveBegin return before it looks up a page, which leaves the
    // list untextured.
    GR_Draw_PrimitiveBegin(Arg_GetInt32(read, 0), -1);
}

void F_DrawPrimitiveBeginTexture(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 2);
    // Read into a local first, since C++ leaves the evaluation order of call arguments open; this
    // keeps the reads in script order.
    const int32_t kind = Arg_GetInt32(read, 0);
    // Passed on as 64 bits, because a handle lies above the id range and may not fit an int32_t.
    GR_Draw_PrimitiveBegin(kind, Arg_GetPtrOrNumber(read, 1));
}

// Too few vertices for one whole primitive draw nothing, such as two in a triangle list.
void F_DrawPrimitiveEnd(RValue&, CInstance*, CInstance*, int32_t, RValue*) { GR_Draw_PrimitiveEnd(); }

void F_DrawVertex(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 2);
    const float x = Arg_GetFloat(read, 0);
    GR_Draw_Vertex(x, Arg_GetFloat(read, 1));
}

void F_DrawVertexColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 4);
    const float x = Arg_GetFloat(read, 0);
    const float y = Arg_GetFloat(read, 1);
    const auto colour = static_cast<uint32_t>(Arg_GetInt32(read, 2));
    GR_Draw_VertexColour(x, y, colour, Arg_GetFloat(read, 3));
}

void F_DrawVertexTexture(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 4);
    const float x = Arg_GetFloat(read, 0);
    const float y = Arg_GetFloat(read, 1);
    const float u = Arg_GetFloat(read, 2);
    // After a begin with a handle, u and v are fractions of the entry's cropped area: for a crop
    // 64 wide at x 128 on a page 256 wide, u 0.5 becomes (128 + 32) / 256 = 0.625.
    GR_Draw_VertexTexture(x, y, u, Arg_GetFloat(read, 3));
}

void F_DrawVertexTextureColour(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const DrawArgs read(args, argc, 6);
    const float x = Arg_GetFloat(read, 0);
    const float y = Arg_GetFloat(read, 1);
    const float u = Arg_GetFloat(read, 2);
    const float v = Arg_GetFloat(read, 3);
    const auto colour = static_cast<uint32_t>(Arg_GetInt32(read, 4));
    GR_Draw_VertexTextureColour(x, y, u, v, colour, Arg_GetFloat(read, 5));
}
