/*
 * Saves the current frame by reading the frame target back from the device into a temporary buffer
 * and passing that to the PNG writer. Each check comes before the step that relies on it, and
 * every failure leaves through one helper that prints the reason, so true means that the writer
 * reported success.
 */
#include "runner/gfx/frame_image.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "platform/graphics/render_device_null.h"
#include "runner/core/console.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/texture/texture.h"
#include "runner/gfx/texture/texture_defaults.h"
#include "runner/image/png_writer.h"

namespace {

bool FrameImage_Fail(const char* path, const char* reason)
{
    g_OutputConsole->Output("No frame image saved to %s: %s\n", path != nullptr ? path : "", reason);
    return false;
}

}  // namespace

bool GR_SaveFrameImage(const char* path)
{
    // The null device answers every read with zeros: saving that would pass
    // a black picture off as the game's frame.
    if (GR_D3D_Device == nullptr || dynamic_cast<NullRenderDevice*>(GR_D3D_Device) != nullptr)
        return FrameImage_Fail(path, "no graphics device draws in this run");
    // Only the size is taken from this record; the pixels come through the handle, so both are
    // needed.
    const Texture* frame = Graphics::GetFrameTarget();
    // Resolves a multisampled frame so the read sees what was presented.
    const TextureHandle handle = FrameTarget_Texture();
    if (frame == nullptr || !handle || frame->width == 0 || frame->height == 0)
        return FrameImage_Fail(path, "there is no frame");

    const auto width = static_cast<int32_t>(frame->width);
    const auto height = static_cast<int32_t>(frame->height);
    // Rows are packed at four bytes a pixel: a 640 by 360 frame has a pitch of 2560 and needs
    // 921600 bytes.
    const int32_t pitch = width * 4;
    // The nothrow form gives null when memory runs out, which lets that case end in a console line
    // like the others.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[static_cast<size_t>(pitch) * height]);
    if (pixels == nullptr) return FrameImage_Fail(path, "out of memory");
    if (GR_D3D_Device->ReadPixels(handle, 0, 0, width, height, pixels.get(), pitch) != RENDER_OK)
        return FrameImage_Fail(path, "the frame could not be read back");
    if (!Image_WritePng(path, width, height, pixels.get(), pitch))
        return FrameImage_Fail(path, "the file could not be written");
    return true;
}
