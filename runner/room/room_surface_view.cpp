// What the surface stack keeps of room drawing: the active camera (or the
// plain view when none is active) saved around each change of target, the
// default camera pointed at a new target, and the GUI view put back when
// the last target of the GUI pass is reset.
#include "runner/gfx/gfx_hooks.h"
#include "runner/gfx/gr_view.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_draw_internal.h"

namespace {

void SurfaceView_Save(SurfaceCameraState* state)
{
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    if (camera == nullptr) {
        state->cameraId = -1;
        state->x = g_View.x;
        state->y = g_View.y;
        state->width = g_View.width;
        state->height = g_View.height;
        state->angle = g_View.angle;
        return;
    }
    state->cameraId = camera->GetId();
    state->x = camera->GetViewX();
    state->y = camera->GetViewY();
    state->width = camera->GetViewWidth();
    state->height = camera->GetViewHeight();
    state->angle = camera->GetViewAngle();
    camera->GetViewMatrix(state->view);
    camera->GetProjMatrix(state->projection);
}

void SurfaceView_SetupTarget(int32_t width, int32_t height)
{
    Camera_SetupTargetView(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void SurfaceView_Restore(const SurfaceCameraState& state)
{
    CCamera* saved = state.cameraId >= 0 ? g_CameraManager.GetCamera(state.cameraId) : nullptr;
    if (saved != nullptr) {
        g_CameraManager.SetActiveCamera(state.cameraId);
        saved->SetViewMatrix(state.view);
        saved->SetProjMatrix(state.projection);
        saved->Apply();
        // Any other camera keeps its own rectangle; the default camera was
        // pointed at the inner target since, so its rectangle is put back too.
        if (state.cameraId != g_DefaultCameraId) return;
    }
    CCamera* active = g_CameraManager.GetActiveCamera();
    if (active == nullptr) {
        GR_SetViewArea(state.x, state.y, state.width, state.height, state.angle);
        return;
    }
    Camera_SetupForRect(state.x, state.y, state.width, state.height, state.angle, active);
    // A camera destroyed since the push still left its matrices in the
    // entry; without a camera at the push there are none.
    if (state.cameraId != -1) {
        active->SetViewMatrix(state.view);
        active->SetProjMatrix(state.projection);
        active->Apply();
    }
}

bool SurfaceView_RestoreGui()
{
    if (!g_RoomDraw.drawingGui) return false;
    Gui_RestoreView();
    return true;
}

}  // namespace

void RoomSurfaceView_FillGfxHooks()
{
    g_GfxHooks.surfaceViewSave = SurfaceView_Save;
    g_GfxHooks.surfaceViewSetupTarget = SurfaceView_SetupTarget;
    g_GfxHooks.surfaceViewRestore = SurfaceView_Restore;
    g_GfxHooks.surfaceViewRestoreGui = SurfaceView_RestoreGui;
}
