/*
 * Lets game code switch the application surface and its automatic drawing on or off through flags
 * in g_AppSurface, and ask for its window rectangle. The setters just record the request; no
 * surface is created or freed here.
 */
#include "runner/display/app_surface_builtins.h"

#include "runner/core/value/value.h"
#include "runner/gfx/gfx_builtins_internal.h"
#include "runner/room/room_draw.h"
#include "runner/script/argument_getters.h"

void F_ApplicationSurfaceEnable(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                                RValue* args)
{
    AppSurfaceState& surface = g_AppSurface;
    // The size in use is the one the surface comes back at.
    if (surface.wanted) {
        // Skipped when the surface is already off, so switching it off twice keeps the size saved
        // the first time.
        surface.wantedWidth = surface.width;
        surface.wantedHeight = surface.height;
    }
    // Numbers above 0.5 switch it on; exactly 0.5 switches it off.
    surface.wanted = Arg_GetReal(args, 0) > 0.5;
}

void F_ApplicationSurfaceIsEnabled(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                                   RValue* /*args*/)
{
    RValue_InitReal(&result, g_AppSurface.wanted ? 1.0 : 0.0);
}

void F_ApplicationSurfaceDrawEnable(RValue& /*result*/, CInstance* /*self*/, CInstance* /*other*/,
                                    int32_t /*argc*/, RValue* args)
{
    g_AppSurface.autoDraw = Arg_GetReal(args, 0) > 0.5;
}

void F_ApplicationGetPosition(RValue& result, CInstance* /*self*/, CInstance* /*other*/, int32_t /*argc*/,
                              RValue* /*args*/)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurface_GetDrawRect(&left, &top, &right, &bottom);
    const double values[4] = {static_cast<double>(left), static_cast<double>(top), static_cast<double>(right),
                              static_cast<double>(bottom)};
    GfxBuiltin_ReturnReals(result, values, 4);
}
