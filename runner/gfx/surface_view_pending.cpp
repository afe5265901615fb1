// Stands in for the camera manager and the room's GUI pass until they are
// built: no camera is ever active, so the surface stack saves and restores
// the 2-D view rectangle; there is no GUI pass; view culling is a flag.
#include "runner/gfx/gr_view.h"
#include "runner/gfx/surface_view_services.h"

namespace {
bool s_surfaceViewCulling = true;
}  // namespace

void SurfaceView_Save(SurfaceCameraState* state)
{
    state->cameraId = -1;
    state->x = g_View.x;
    state->y = g_View.y;
    state->width = g_View.width;
    state->height = g_View.height;
    state->angle = g_View.angle;
}

void SurfaceView_SetupTarget(int32_t width, int32_t height)
{
    GR_SetViewArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void SurfaceView_Restore(const SurfaceCameraState& state)
{
    GR_SetViewArea(state.x, state.y, state.width, state.height, state.angle);
}

bool SurfaceView_InGuiPass() { return false; }
void SurfaceView_RestoreGui() {}
bool SurfaceView_GetCulling() { return s_surfaceViewCulling; }
void SurfaceView_SetCulling(bool on) { s_surfaceViewCulling = on; }
