// Stands in for sprite drawing, views and the read-back of surfaces until
// they land: draw_self draws nothing, positions are not mapped through a
// view, and pixels are read from the frame target.
#include <cmath>

#include "runner/draw/draw_services.h"
#include "runner/gfx/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_services.h"

void Sprite_DrawInstanceSelf(CInstance* /*self*/) {}

void DrawPixel_RoomToTarget(float x, float y, int32_t* px, int32_t* py)
{
    *px = static_cast<int32_t>(std::nearbyint(x));
    *py = static_cast<int32_t>(std::nearbyint(y));
}

bool Graphics_GrabPixel(int32_t x, int32_t y, uint8_t out[16], int32_t* format)
{
    Graphics::Flush();
    const TextureHandle frame = FrameTarget_Texture();
    if (GR_D3D_Device == nullptr || !frame) return false;
    *format = 6;
    return GR_D3D_Device->ReadPixels(frame, x, y, 1, 1, out, 0) == RENDER_OK;
}
