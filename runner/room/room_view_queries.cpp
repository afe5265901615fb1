// What drawing asks of the current room and its cameras: the room's size,
// which bounds surface tiling and stands for the view area of a perspective
// projection, and the view being drawn, which tiled sprites cover.
#include "runner/draw/textured_quad_services.h"
#include "runner/gfx/gr_services.h"
#include "runner/gfx/gr_view.h"
#include "runner/room/camera.h"
#include "runner/room/camera_manager.h"
#include "runner/room/room.h"

bool Room_GetCurrentSize(int32_t* width, int32_t* height)
{
    if (g_RunRoom == nullptr) return false;
    *width = g_RunRoom->m_width;
    *height = g_RunRoom->m_height;
    return true;
}

// The box the view was last set or derived with, turned views included.
void TexturedQuad_ViewExtents(float* left, float* top, float* right, float* bottom)
{
    *left = g_View.cullLeft;
    *top = g_View.cullTop;
    *right = g_View.cullRight;
    *bottom = g_View.cullBottom;
}

bool TexturedQuad_PerspectiveCamera()
{
    const CCamera* camera = g_CameraManager.GetActiveCamera();
    return camera != nullptr && !camera->IsOrthographic();
}
