// The graphics layer for the targets whose readers make textures and draw:
// a hidden window and the device layer on the null device, started once per
// process as start-up starts them, with a frame open. Textures keep their
// CPU copies there, so a size that promises more pixels than a decoder gave
// shows as a read outside the pixels when the texture is made; each input's
// drawing is sent with the frame's end.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform/graphics/render_device_null.h"
#include "runner/core/console.h"
#include "runner/core/error/error_settings.h"
#include "runner/gamedata/game_data.h"
#include "runner/gfx/batcher/batcher.h"
#include "runner/gfx/gr_device.h"
#include "runner/gfx/gr_frame.h"
#include "runner/window/window.h"
#include "runner/window_base/message_pump.h"

namespace fuzz_support {

inline DummyConsole s_graphicsQuiet;

inline void Graphics_StartOnce()
{
    static const bool started = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ErrorSettings_SetHeadless(true);
        g_DebugConsole = &s_graphicsQuiet;
        g_OutputConsole = &s_graphicsQuiet;
        g_ErrorConsole = &s_graphicsQuiet;
        if (!Window_Create(256, 256)) std::abort();
        GR_D3D_SetDeviceKind(RenderDeviceKind::Null);
        GR_D3D_Init(g_WindowHandle, 256, 256, 0);
        if (GR_D3D_Device == nullptr) std::abort();
        Runner_ProcessMessages();
        GR_D3D_StartFrame();
        return true;
    }();
    (void)started;
}

// The input's drawing goes to the device and a new frame opens.
inline void Graphics_NextFrame()
{
    Graphics::Flush();
    GR_D3D_EndFrame(false);
    GR_D3D_StartFrame();
}

}  // namespace fuzz_support
