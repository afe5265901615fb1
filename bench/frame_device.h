// The OpenGL device of a hidden window (the offscreen video driver unless
// another is set) with a frame of the given size, for the benchmarks that
// drive the runner's drawing without a game.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "runner/core/memory/memory_manager.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/matrices.h"
#include "runner/window/window.h"

namespace bench_frame {

// False when no window or device could be made.
inline bool Open(int32_t width, int32_t height)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    MemoryManager::Init();
    g_GameHeader.windowFlags = 0;
    if (!Window_Create(width, height)) return false;
    GR_D3D_SetDeviceKind(RenderDeviceKind::OpenGL);
    GR_D3D_Init(g_WindowHandle, width, height, 0);
    return GR_D3D_Device != nullptr;
}

// World and view are identity; the projection maps frame pixels, y down.
inline void UsePixelSpace(int32_t width, int32_t height)
{
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {};
    projection[0] = 2.0f / static_cast<float>(width);
    projection[5] = -2.0f / static_cast<float>(height);
    projection[10] = 1.0f;
    projection[12] = -1.0f;
    projection[13] = 1.0f;
    projection[15] = 1.0f;
    Graphics::SetMatrix(0, identity);
    Graphics::SetMatrix(2, identity);
    Graphics::SetMatrix(1, projection);
}

}  // namespace bench_frame
