// The GUI space: the window (or the part of it the application surface is
// drawn to) seen as a GUI of the set size, or maximised with its own scale
// and offset. The inverse maps window positions to GUI positions for input.
#include <cmath>

#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_view.h"
#include "runner/gfx/matrices.h"
#include "runner/room/room_draw.h"

namespace {

// Has to equal the offset defaults in RoomDrawState. It is a power of two, which a float holds
// exactly, so the != tests are reliable.
constexpr float kGuiUnset = 2147483648.0f;

// Gives at least 1 by 1, so a window without a size cannot put a zero into the projection.
void Gui_WindowSize(int32_t* width, int32_t* height)
{
    GR_GetScreenSize(width, height);
    if (*width <= 0) *width = 1;
    if (*height <= 0) *height = 1;
}

// The size of the rectangle the application surface fills in the window.
void Gui_DrawnSize(float* width, float* height)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    AppSurface_GetDrawRect(&left, &top, &right, &bottom);
    *width = static_cast<float>(right - left);
    *height = static_cast<float>(bottom - top);
}

// Extents of the GUI pass in GUI space, for culling.
void Gui_SetExtents(int32_t W, int32_t H, float sx, float sy, float ox, float oy)
{
    // Solves view = gui * scale + offset for the window's edges, half a window either side of the
    // view's centre. With W 1280, ox -480 and sx 3, x runs from -53.3 to 373.3, widened to -54 and
    // 374 so that nothing partly visible is culled.
    const auto halfW = static_cast<float>(W) / 2.0f;
    const auto halfH = static_cast<float>(H) / 2.0f;
    g_RoomDraw.extents[0] = std::floor((-halfW - ox) / sx);
    g_RoomDraw.extents[2] = std::ceil((halfW - ox) / sx);
    g_RoomDraw.extents[1] = std::floor((-halfH - oy) / sy);
    g_RoomDraw.extents[3] = std::ceil((halfH - oy) / sy);
    GR_SetViewExtents(g_RoomDraw.extents[0], g_RoomDraw.extents[1], g_RoomDraw.extents[2] - g_RoomDraw.extents[0],
                      g_RoomDraw.extents[3] - g_RoomDraw.extents[1], 0.0f);
}

}  // namespace

void Gui_BuildMatrix(float view[16], float inverse[16], float* sx, float* sy, float* ox, float* oy)
{
    int32_t W = 0;
    int32_t H = 0;
    Gui_WindowSize(&W, &H);
    float guiWidth = static_cast<float>(g_AppSurface.inUse ? g_AppSurface.width : W);
    float guiHeight = static_cast<float>(g_AppSurface.inUse ? g_AppSurface.height : H);
    // Width and height are overridden separately; -1 or 0 keeps the default, which is the
    // application surface's size while it is in use and otherwise the window's.
    if (g_RoomDraw.guiWidth > 0) guiWidth = static_cast<float>(g_RoomDraw.guiWidth);
    if (g_RoomDraw.guiHeight > 0) guiHeight = static_cast<float>(g_RoomDraw.guiHeight);
    if (g_RoomDraw.guiMaximise) {
        *ox = -std::floor(static_cast<float>(W) / 2.0f);
        *oy = -std::floor(static_cast<float>(H) / 2.0f);
        if (g_RoomDraw.guiMaximiseOffsetX != kGuiUnset) *ox += g_RoomDraw.guiMaximiseOffsetX;
        if (g_RoomDraw.guiMaximiseOffsetY != kGuiUnset) *oy += g_RoomDraw.guiMaximiseOffsetY;
        *sx = g_RoomDraw.guiMaximiseScaleX;
        *sy = g_RoomDraw.guiMaximiseScaleY;
    } else {
        float drawnWidth = 0.0f;
        float drawnHeight = 0.0f;
        Gui_DrawnSize(&drawnWidth, &drawnHeight);
        *sx = drawnWidth / guiWidth;
        *sy = drawnHeight / guiHeight;
        *ox = -drawnWidth / 2.0f;
        *oy = -drawnHeight / 2.0f;
    }
    // A zero scale becomes 1 because the inverse below and Gui_SetExtents both divide by it.
    if (*sx == 0.0f) *sx = 1.0f;
    if (*sy == 0.0f) *sy = 1.0f;
    Matrix_Identity(view);
    view[0] = *sx;
    view[5] = *sy;
    view[12] = *ox;
    view[13] = *oy;
    view[14] = 16000.0f;
    Matrix_Identity(inverse);
    inverse[0] = 1.0f / *sx;
    inverse[5] = 1.0f / *sy;
    // Window positions count from the top left corner but the view from the centre, so half the
    // window is taken off along with the offset. With W 1280, ox -480 and sx 3 this is about
    // -53.3, and window x 160 gives GUI x 0.
    inverse[12] = -(static_cast<float>(W) / 2.0f + *ox) / *sx;
    inverse[13] = -(static_cast<float>(H) / 2.0f + *oy) / *sy;
    inverse[14] = -1.0f;
}

void Gui_RestoreView()
{
    int32_t W = 0;
    int32_t H = 0;
    Gui_WindowSize(&W, &H);
    GR_SetViewport(0, 0, W, H);
    float projection[16];
    // The negative height turns the y axis over, so that GUI y grows downwards like window y.
    Matrix_BuildOrtho(projection, static_cast<float>(W), -static_cast<float>(H), 1.0f, 32000.0f);
    float view[16];
    float sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f;
    Gui_BuildMatrix(view, g_RoomDraw.guiInverse, &sx, &sy, &ox, &oy);
    Graphics::SetMatrices(nullptr, view, projection);
    Gui_SetExtents(W, H, sx, sy, ox, oy);
}

// Replaces only the view matrix and the extents, so it relies on the viewport and projection of
// Gui_RestoreView still being in force.
void Gui_ApplySize()
{
    int32_t W = 0;
    int32_t H = 0;
    Gui_WindowSize(&W, &H);
    float view[16];
    float sx = 1.0f, sy = 1.0f, ox = 0.0f, oy = 0.0f;
    Gui_BuildMatrix(view, g_RoomDraw.guiInverse, &sx, &sy, &ox, &oy);
    Graphics::SetMatrix(MATRIX_VIEW, view);
    Gui_SetExtents(W, H, sx, sy, ox, oy);
}

// Points into g_RoomDraw, so the contents change with each Gui_RestoreView or Gui_ApplySize; they
// start as the identity.
const float* Gui_GetWindowToGuiMatrix() { return g_RoomDraw.guiInverse; }
