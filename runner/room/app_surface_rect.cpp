// Where the application surface is shown in the window. The GUI matrix, the
// mouse mapping and screen_save all read this one rectangle, so that what
// the player sees, where the mouse lands and what a screenshot holds agree.
#include "runner/core/value/conversions.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/room/room_draw.h"

void AppSurface_GetDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    int32_t W = 0;
    int32_t H = 0;
    GR_GetScreenSize(&W, &H);
    *left = 0;
    *top = 0;
    *right = W;
    *bottom = H;
    if (!g_GraphicsDevice.keepAspect || !g_AppSurface.inUse || g_AppSurface.width <= 0 || g_AppSurface.height <= 0)
        return;
    // Single precision throughout, so the edges land on the same pixels as
    // the stretched draw of the surface.
    const auto sw = static_cast<float>(g_AppSurface.width);
    const auto sh = static_cast<float>(g_AppSurface.height);
    const float a = sw / sh;
    const auto fw = static_cast<float>(W);
    const auto fh = static_cast<float>(H);
    if (fh > fw / a) {
        *top = Real_TruncateToInt32((fh - (sh / sw) * fw) * 0.5f);
        *bottom = Real_TruncateToInt32((sh / sw) * fw + static_cast<float>(*top));
    } else {
        *left = Real_TruncateToInt32((fw - a * fh) * 0.5f);
        *right = Real_TruncateToInt32(a * fh + static_cast<float>(*left));
    }
}
