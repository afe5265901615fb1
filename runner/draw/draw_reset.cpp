/*
 * Restores the default draw state and switches, turns g_GR_NoCulling off, and clears the current
 * instance, nine-slice cache and layer trail.
 */
#include "runner/draw/draw_reset.h"

#include "runner/draw/room/room_draw_layers.h"
#include "runner/draw/sprite/sprite_draw.h"
#include "runner/gfx/draw_state.h"

void Draw_Reset()
{
    g_DrawState = DrawState{};
    g_DrawSwitches = DrawSwitches{};
    g_GR_NoCulling = false;
    g_pDrawingInstance = nullptr;
    NineSlice_ResetCache();
    LayerDraw_ClearTrail();
}
