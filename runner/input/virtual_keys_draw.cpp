// Drawing the visible virtual keys once a frame, as white rectangles over the
// part of the window the application surface fills, in the 2-D debug mode
// (window pixels; the previous matrices and states put back afterwards).
#include "runner/gfx/debug2d/debug_2d.h"
#include "runner/gfx/gr_frame.h"
#include "runner/input/io_state.h"
#include "runner/input/virtual_keys.h"
#include "runner/room/room_draw.h"

namespace {

constexpr uint32_t kVirtualKeyColour = 0xFFFFFFFFu;

}  // namespace

void VirtualKey_DrawAll()
{
    const VirtualKeyRecord* keys = VirtualKey_Table();
    const int32_t count = VirtualKey_Count();
    int32_t visible = 0;
    for (int32_t i = 0; i < count; ++i)
        if ((keys[i].flags & VIRTUAL_KEY_IN_USE) != 0 && (keys[i].flags & VIRTUAL_KEY_VISIBLE) != 0) ++visible;
    if (visible == 0) return;

    int32_t W = 0;
    int32_t H = 0;
    GR_GetScreenSize(&W, &H);
    if (W <= 0 || H <= 0) return;
    int32_t x0 = 0, y0 = 0, right = 0, bottom = 0;
    AppSurface_GetDrawRect(&x0, &y0, &right, &bottom);
    const auto guiW = static_cast<float>(g_RoomDraw.guiWidth > 0 ? g_RoomDraw.guiWidth : W);
    const auto guiH = static_cast<float>(g_RoomDraw.guiHeight > 0 ? g_RoomDraw.guiHeight : H);
    const auto spanX = static_cast<float>(W - 2 * x0);
    const auto spanY = static_cast<float>(H - 2 * y0);

    DebugOverlay_Begin2D();
    for (int32_t i = 0; i < count; ++i) {
        const VirtualKeyRecord& key = keys[i];
        if ((key.flags & VIRTUAL_KEY_IN_USE) == 0 || (key.flags & VIRTUAL_KEY_VISIBLE) == 0) continue;
        const float X1 = static_cast<float>(key.left) / guiW * spanX + static_cast<float>(x0);
        const float X2 = static_cast<float>(key.right) / guiW * spanX + static_cast<float>(x0);
        const float Y1 = static_cast<float>(key.top) / guiH * spanY + static_cast<float>(y0);
        const float Y2 = static_cast<float>(key.bottom) / guiH * spanY + static_cast<float>(y0);
        DebugOverlay_DrawFilledRect(X1, Y1, X2 - X1, Y2 - Y1, kVirtualKeyColour);
    }
    DebugOverlay_End2D();
}
