// What drawing asks of the current room and its cameras: the room's size,
// which bounds surface tiling and stands for the view area of a perspective
// projection, and the view being drawn, which tiled sprites cover.
#include "runner/gfx/gr_view.h"
#include "runner/room/camera/camera.h"
#include "runner/room/camera/camera_manager.h"
#include "runner/room/room.h"

bool Room_GetCurrentSize(int32_t* width, int32_t* height)
{
    if (g_RunRoom == nullptr) return false;
    *width = g_RunRoom->m_width;
    *height = g_RunRoom->m_height;
    return true;
}

bool CameraManager_PerspectiveActive()
{
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return camera != nullptr && !camera->IsOrthographic();
}
