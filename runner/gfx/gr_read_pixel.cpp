// Single pixels read back for game code: of the frame, and of the target
// being drawn into under the view that draws it.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/gfx/matrices.h"
#include "runner/gfx/surface/surface_pixel_values.h"
#include "runner/gfx/surface/surfaces.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"

namespace {

// A room position on a pixel edge lands in the pixel right of or below it;
// the allowance keeps float error in the matrices from pushing it one back.
constexpr double kReadPixelEdgeAllowance = 1.0 / 512.0;

// Far outside any target (or not a number): a pixel no target has.
int32_t ReadPixel_Whole(double pixel)
{
    return pixel > -1.0e9 && pixel < 1.0e9 ? static_cast<int32_t>(pixel) : INT32_MIN;
}

int32_t ReadPixel_PixelOf(double position) { return ReadPixel_Whole(std::floor(position + kReadPixelEdgeAllowance)); }

}  // namespace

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
        RValue_AssignReal(result, static_cast<double>(static_cast<uint32_t>(Real_TruncateToInt64(result->real))));
    return true;
}

void GR_RoomToTargetPixel(float x, float y, int32_t* px, int32_t* py)
{
    float view[16];
    float projection[16];
    float m[16];
    Graphics::GetMatrix(MATRIX_VIEW, view);
    Graphics::GetMatrix(MATRIX_PROJECTION, projection);
    Matrix_Multiply(m, view, projection);
    int32_t viewport[4];
    Graphics::GetViewport(viewport);
    const double clipX = static_cast<double>(x) * m[0] + static_cast<double>(y) * m[4] + m[12];
    const double clipY = static_cast<double>(x) * m[1] + static_cast<double>(y) * m[5] + m[13];
    const double clipW = static_cast<double>(x) * m[3] + static_cast<double>(y) * m[7] + m[15];
    if (clipW == 0.0 || viewport[2] <= 0 || viewport[3] <= 0) {
        *px = ReadPixel_Whole(std::nearbyint(x));
        *py = ReadPixel_Whole(std::nearbyint(y));
        return;
    }
    // Clip y = +1 is the top row of every target.
    *px = ReadPixel_PixelOf(viewport[0] + (clipX / clipW * 0.5 + 0.5) * viewport[2]);
    *py = ReadPixel_PixelOf(viewport[1] + (0.5 - clipY / clipW * 0.5) * viewport[3]);
}

bool GR_ReadTargetPixel(int32_t x, int32_t y, uint8_t out[16], uint32_t* format)
{
    Texture* target = Graphics::GetRenderTarget(0);
    if (target == nullptr) target = Graphics::GetFrameTarget();
    if (target == nullptr) return false;
    const std::unique_ptr<uint8_t[]> pixel(Graphics::ReadTexturePixels(target, x, y, 1, 1));
    if (!pixel) return false;
    const int32_t bytes = SurfaceFormat_BytesPerPixel(target->format);
    std::memcpy(out, pixel.get(), static_cast<size_t>(bytes > 0 && bytes <= 16 ? bytes : 0));
    *format = target->format;
    return true;
}
