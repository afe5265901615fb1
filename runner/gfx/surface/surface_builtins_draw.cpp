// Built-ins that draw a surface: its page as a textured quad.
#include "runner/gfx/draw_state.h"
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/surface/surface_builtins.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/script/argument_getters.h"
#include "runner/script/builtin_table.h"

namespace {

// Unpacks script arguments and passes them to the GR_Surface_Draw routines. Most handlers resolve
// the surface, stop with an error if it doesn't exist, and then draw; the two part forms leave
// that check to GR_Surface_DrawPart. Where an Ext form reads colour and alpha from the call, the
// stretched, part and tiled plain forms use white and the current draw alpha. Colours are read as
// signed 32-bit integers and then taken as unsigned, which keeps their bits.
uint32_t SurfaceDraw_Colour(const RValue* args, int32_t index)
{
    return static_cast<uint32_t>(Arg_GetInt32(args, index));
}

}  // namespace

void F_DrawSurface(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    // Only the position is passed on, so unlike the other plain forms this one chooses no colour
    // or alpha itself.
    GR_Surface_DrawSimple(surface, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2));
}

void F_DrawSurfaceExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    // Arguments 3 and 4 are scales and 5 is a rotation in degrees, which GR_Surface_DrawExt turns
    // into radians.
    GR_Surface_DrawExt(surface, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                       Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), SurfaceDraw_Colour(args, 6),
                       Arg_GetFloat(args, 7));
}

void F_DrawSurfaceStretched(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    // Arguments 3 and 4 are the size to draw at, not scales: a surface 100 wide drawn at width 250
    // ends up with an x scale of 2.5.
    GR_Surface_DrawStretched(surface, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                             Arg_GetFloat(args, 4), 0xFFFFFFu, GR_Draw_GetAlpha());
}

void F_DrawSurfaceStretchedExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    GR_Surface_DrawStretched(surface, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                             Arg_GetFloat(args, 4), SurfaceDraw_Colour(args, 5), Arg_GetFloat(args, 6));
}

void F_DrawSurfacePart(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // No existence check is needed here, because GR_Surface_DrawPart shows the same error when the
    // record is missing. Arguments 1 to 4 are the rectangle within the surface, 5 and 6 the place
    // to draw it, and the scales stay at 1.
    GR_Surface_DrawPart(SurfaceBuiltin_Surface(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                        Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6),
                        1.0f, 1.0f, 0xFFFFFFu, GR_Draw_GetAlpha());
}

void F_DrawSurfacePartExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    GR_Surface_DrawPart(SurfaceBuiltin_Surface(args, 0), Arg_GetFloat(args, 1), Arg_GetFloat(args, 2),
                        Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6),
                        Arg_GetFloat(args, 7), Arg_GetFloat(args, 8), SurfaceDraw_Colour(args, 9),
                        Arg_GetFloat(args, 10));
}

void F_DrawSurfaceGeneral(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    // Argument 9 is the rotation in degrees, 10 to 13 are four separate colours and 14 is the
    // alpha.
    GR_Surface_DrawGeneral(surface, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), Arg_GetFloat(args, 3),
                           Arg_GetFloat(args, 4), Arg_GetFloat(args, 5), Arg_GetFloat(args, 6), Arg_GetFloat(args, 7),
                           Arg_GetFloat(args, 8), Arg_GetFloat(args, 9), SurfaceDraw_Colour(args, 10),
                           SurfaceDraw_Colour(args, 11), SurfaceDraw_Colour(args, 12), SurfaceDraw_Colour(args, 13),
                           Arg_GetFloat(args, 14));
}

namespace {

// Tiles cover the current room; without a room nothing is drawn or checked.
void SurfaceDraw_Tiled(RValue* args, float xScale, float yScale, uint32_t colour, float alpha)
{
    int32_t roomWidth = 0;
    int32_t roomHeight = 0;
    if (!GfxHooks_RoomSize(&roomWidth, &roomHeight)) return;
    const int32_t surface = SurfaceBuiltin_Surface(args, 0);
    if (!SurfaceBuiltin_Exists(surface)) return;
    // Tiling runs both ways over a region from 0, 0 to the room's size, so in a 1024 by 768 room
    // the region is 1024 by 768 whatever x and y are; those only place the pattern.
    GR_Surface_DrawTiled(surface, Arg_GetFloat(args, 1), Arg_GetFloat(args, 2), xScale, yScale, true, true, 0.0f, 0.0f,
                         static_cast<float>(roomWidth), static_cast<float>(roomHeight), colour, alpha);
}

}  // namespace

void F_DrawSurfaceTiled(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    SurfaceDraw_Tiled(args, 1.0f, 1.0f, 0xFFFFFFu, GR_Draw_GetAlpha());
}

void F_DrawSurfaceTiledExt(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Arguments 3 to 6 are converted before SurfaceDraw_Tiled looks for a room, while the surface
    // and position are converted after it.
    SurfaceDraw_Tiled(args, Arg_GetFloat(args, 3), Arg_GetFloat(args, 4), SurfaceDraw_Colour(args, 5),
                      Arg_GetFloat(args, 6));
}
