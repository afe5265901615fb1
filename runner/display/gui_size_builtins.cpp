#include "runner/display/gui_size_builtins.h"

#include <cmath>

#include "runner/core/value/value.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/room/room_draw.h"
#include "runner/script/argument_getters.h"

namespace {

constexpr float kGuiOffsetUnset = 2147483648.0f;

// The GUI extent along one axis: the set size, else the back buffer's when
// maximised, else the application surface's while there is one.
double GuiSize_Extent(int32_t setSize, int32_t surfaceSize, int32_t backBufferSize, float scale)
{
    int32_t size = setSize;
    if (size < 0) {
        const bool surfaceExists = GR_Surface_Exists(g_AppSurface.id);
        size = !g_RoomDraw.guiMaximise && surfaceExists ? surfaceSize : backBufferSize;
    }
    const double divisor = scale == 0.0f ? 1.0 : static_cast<double>(scale);
    // Truncated as a real: the answer is a number, whatever an integer holds.
    return std::trunc(static_cast<double>(size) / divisor);
}

void GuiSize_ResetMaximise()
{
    g_RoomDraw.guiMaximiseOffsetX = kGuiOffsetUnset;
    g_RoomDraw.guiMaximiseOffsetY = kGuiOffsetUnset;
    g_RoomDraw.guiMaximiseScaleX = 1.0f;
    g_RoomDraw.guiMaximiseScaleY = 1.0f;
}

// A change made from a Draw GUI event shows in the rest of that pass.
void GuiSize_ApplyWhileDrawing()
{
    if (g_RoomDraw.drawingGui) Gui_ApplySize();
}

}  // namespace

void F_DisplaySetGuiSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    g_RoomDraw.guiWidth = Arg_GetInt32(args, 0);
    g_RoomDraw.guiHeight = Arg_GetInt32(args, 1);
    g_RoomDraw.guiMaximise = false;
    GuiSize_ResetMaximise();
    GuiSize_ApplyWhileDrawing();
    RValue_InitReal(&result, 0.0);
}

void F_DisplayGetGuiWidth(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    RValue_InitReal(&result, GuiSize_Extent(g_RoomDraw.guiWidth, GR_Surface_GetWidth(g_AppSurface.id), width,
                                            g_RoomDraw.guiMaximiseScaleX));
}

void F_DisplayGetGuiHeight(RValue& result, CInstance*, CInstance*, int32_t, RValue*)
{
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    RValue_InitReal(&result, GuiSize_Extent(g_RoomDraw.guiHeight, GR_Surface_GetHeight(g_AppSurface.id), height,
                                            g_RoomDraw.guiMaximiseScaleY));
}

void F_DisplaySetGuiMaximise(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    g_RoomDraw.guiMaximise = true;
    g_RoomDraw.guiWidth = -1;
    g_RoomDraw.guiHeight = -1;
    GuiSize_ResetMaximise();
    // (-1, -1) asks for the window at scale 1 with no offsets, which is where
    // the reset leaves it; the GUI view it was drawing with stays for the
    // rest of the pass.
    if (argc == 2 && Arg_GetReal(args, 0) == -1.0 && Arg_GetReal(args, 1) == -1.0) return;
    if (argc > 0) g_RoomDraw.guiMaximiseScaleX = Arg_GetFloat(args, 0);
    if (argc > 1) g_RoomDraw.guiMaximiseScaleY = Arg_GetFloat(args, 1);
    if (argc > 2) g_RoomDraw.guiMaximiseOffsetX = Arg_GetFloat(args, 2);
    if (argc > 3) g_RoomDraw.guiMaximiseOffsetY = Arg_GetFloat(args, 3);
    GuiSize_ApplyWhileDrawing();
}
