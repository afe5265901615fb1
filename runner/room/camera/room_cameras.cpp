// What rooms do with cameras: every view of a room asset gets a camera when
// the game data is read, every live room clones them, and a room's end
// keeps the cameras of a persistent room and destroys the others.
#include "runner/room/camera/room_cameras.h"

#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"
#include "runner/room/room_draw.h"

int32_t Room_CreateViewCamera(const RoomView& view) { return g_CameraManager.CreateCameraFromView(view)->GetId(); }

int32_t Room_CloneCamera(int32_t cameraId)
{
    const CCamera* camera = g_CameraManager.CloneCamera(cameraId);
    return camera != nullptr ? camera->GetId() : -1;
}

void Room_StartCameras(CRoom* /*room*/) { g_CameraManager.StartRoom(); }

void Room_EndCameras(CRoom* room)
{
    if (room != nullptr && room->m_persistent) {
        for (const RoomView& view : room->m_Views)
            if (CCamera* camera = g_CameraManager.GetCamera(view.cameraId)) camera->m_ofPersistentRoom = true;
    }
    g_CameraManager.EndRoom();
}

void Room_ResetCameras() { g_CameraManager.Reset(); }

void Room_CamerasLoaded()
{
    RoomDraw_Init();
    g_CameraManager.MarkLoadComplete();
    Room_CreateDefaultCamera();
}
