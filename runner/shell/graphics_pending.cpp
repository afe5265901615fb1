// Stands in for the graphics device and presentation until they exist: a
// device that draws nothing, on a 60 Hz display without vertical sync.
#include "runner/shell/startup_services.h"

bool Shell_InitGraphicsDevice(int32_t /*width*/, int32_t /*height*/, uint32_t /*windowFlags*/) { return true; }
void Shell_ShutdownGraphicsDevice() {}
bool Shell_StartDeviceFrame() { return false; }
void Shell_EndDeviceFrame(bool /*waitForVerticalBlank*/) {}
void Shell_ApplyRequestedWindowSize() {}
void Shell_ResetDisplay() {}
float Shell_DisplayRefreshRate() { return 60.0f; }
bool Shell_VsyncEnabled() { return false; }
void Shell_SaveRenderStates() {}
void Shell_ApplyAllRenderStates() {}
void Shell_TextureLoadStep() {}
bool Shell_SaveFrameImage(const char* /*path*/) { return false; }
void Shell_ShowSplash() {}
void Shell_ResetWindowViews() {}
