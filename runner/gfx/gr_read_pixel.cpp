#include <cmath>
#include <cstdint>

#include "runner/core/value.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_services.h"

bool GR_ReadScreenPixel(int32_t x, int32_t y, RValue* result)
{
    uint8_t pixel[4] = {};
    const TextureHandle frame = FrameTarget_Texture();
    if (GR_D3D_Device == nullptr || !frame || GR_D3D_Device->ReadPixels(frame, x, y, 1, 1, pixel, 0) != RENDER_OK) {
        RValue_AssignReal(result, 0.0);
        return false;
    }
    Surface_PixelToValue(result, pixel, 6);
    if (RValue_Kind(result) == VALUE_REAL)
        RValue_AssignReal(result, static_cast<double>(static_cast<uint32_t>(static_cast<int64_t>(result->real))));
    return true;
}
