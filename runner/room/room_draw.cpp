// The room-drawing state (application surface, port scale, view extents)
// and the room side of a frame's drawing: the views' cameras updated and
// their regions recorded, and the default camera pointed at a rectangle.
// The drawing itself is runner/draw/room/room_draw_frame.cpp.
#include "runner/room/room_draw.h"

#include <algorithm>

#include "runner/debug/profiler.h"
#include "runner/gfx/gr_view.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/camera/view_regions.h"
#include "runner/room/room.h"
#include "runner/room/room_draw_internal.h"

// Holds the drawing state shared by room code and turns a room's views into the regions and scale
// used for drawing. Room_UpdateViews runs the cameras first and then records where each visible
// view looks and lands. Separately, the Camera_Setup functions aim a camera at a plain rectangle,
// apply it and record the rectangle's extents.
AppSurfaceState g_AppSurface;
RoomDrawState g_RoomDraw;

// Resets the view state only; g_AppSurface keeps its contents.
void RoomDraw_Init() { g_RoomDraw = RoomDrawState{}; }

int32_t View_GetCurrent() { return g_RoomDraw.viewCurrent; }

void Room_UpdateViews()
{
    CRoom* room = g_RunRoom;
    if (room == nullptr || !room->m_enableViews) {
        // Only the active flag is cleared, so the other fields still hold their last values.
        for (int32_t i = 0; i < kRoomViewCount; ++i) g_ViewRegions[i].active = false;
        return;
    }
    // All cameras update before any region is read, so a camera shared by two views gives both its
    // final position.
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const RoomView& view = room->m_Views[i];
        if (!view.visible || view.cameraId == -1) continue;
        // Code run by the camera's update can then learn through View_GetCurrent which view it
        // serves; the number returns to 0 afterwards.
        g_RoomDraw.viewCurrent = i;
        if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->Update();
        g_RoomDraw.viewCurrent = 0;
    }
    // The limits start inside out, so the first visible port replaces all four.
    int32_t minX = 999999, minY = 999999, maxX = -999999, maxY = -999999;
    for (int32_t i = 0; i < kRoomViewCount; ++i) {
        const RoomView& view = room->m_Views[i];
        ViewRegion& region = g_ViewRegions[i];
        if (!view.visible) {
            region = ViewRegion{};
            continue;
        }
        minX = std::min(minX, view.portX);
        minY = std::min(minY, view.portY);
        maxX = std::max(maxX, view.portX + view.portWidth);
        maxY = std::max(maxY, view.portY + view.portHeight);
        region.active = true;
        region.portX = view.portX;
        region.portY = view.portY;
        region.portWidth = view.portWidth;
        region.portHeight = view.portHeight;
        const CCamera* camera = g_CameraManager.GetCamera(view.cameraId);
        // A view whose camera is not found falls back on the rectangle stored in the view itself.
        region.viewX = camera != nullptr ? camera->GetViewX() : view.viewX;
        region.viewY = camera != nullptr ? camera->GetViewY() : view.viewY;
        region.viewWidth = camera != nullptr ? camera->GetViewWidth() : view.viewWidth;
        region.viewHeight = camera != nullptr ? camera->GetViewHeight() : view.viewHeight;
    }
    // With no visible view the union is empty and the scale stays as it was.
    if (maxX > minX && maxY > minY) {
        // Two 320x240 ports side by side span 640x240; on a 1280x480 application surface both
        // scales come out as 2.
        g_RoomDraw.viewsPortScaleX = static_cast<float>(g_AppSurface.width) / static_cast<float>(maxX - minX);
        g_RoomDraw.viewsPortScaleY = static_cast<float>(g_AppSurface.height) / static_cast<float>(maxY - minY);
    }
}

int32_t Camera_SetupTargetView(float x, float y, float w, float h, float angle)
{
    // Read before the switch below, so the caller gets the id it needs to reactivate the earlier
    // camera, or -1 if none was active.
    const CCamera* previous = g_CameraManager.GetActiveCamera();
    const int32_t previousId = previous != nullptr ? previous->GetId() : -1;
    CCamera* camera = g_CameraManager.GetCamera(g_DefaultCameraId);
    if (camera == nullptr) camera = g_CameraManager.GetDefaultCamera();
    Camera_SetupForRect(x, y, w, h, angle, camera);
    g_CameraManager.SetActiveCamera(camera->GetId());
    return previousId;
}

// The camera must not be null, and its view settings are overwritten for good.
void Camera_SetupForRect(float x, float y, float w, float h, float angle, CCamera* camera)
{
    camera->SetViewX(x);
    camera->SetViewY(y);
    camera->SetViewWidth(w);
    camera->SetViewHeight(h);
    camera->SetViewAngle(angle);
    if (camera->Is2D()) {
        // Both builders take the centre, not the corner: x 100 with width 640 gives 420.
        camera->BuildOrtho(x + w * 0.5f, y + h * 0.5f);
    } else {
        camera->BuildPerspective(x + w * 0.5f, y + h * 0.5f);
    }
    camera->Apply();
    GR_SetViewExtents(x, y, w, h, angle);
    // Stored as left, top, right and bottom of the unrotated rectangle; the angle has no part in
    // them.
    g_RoomDraw.extents[0] = x;
    g_RoomDraw.extents[1] = y;
    g_RoomDraw.extents[2] = x + w;
    g_RoomDraw.extents[3] = y + h;
}
