// The window's view regions: each visible view's port and view rectangle as
// the latest drawn frame placed them, through which window points map to
// room coordinates (mouse_x and mouse_y) and back.
#pragma once

#include <cstdint>

struct ViewRegion {
    bool active = false;
    int32_t portX = 0, portY = 0, portWidth = 0, portHeight = 0;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
};
constexpr int32_t VIEW_REGION_COUNT = 32;
extern ViewRegion g_ViewRegions[VIEW_REGION_COUNT];

void ViewRegions_ResetAll();
// A window point through region i's camera; false, writing nothing, for an
// index outside the table, an inactive region or a port without area.
bool View_WindowToRoom(int32_t i, int32_t wx, int32_t wy, int32_t* rx, int32_t* ry);
// A room point to the window through region i's camera.
void View_RoomToWindow(int32_t i, float x, float y, int32_t* wx, int32_t* wy);
// The highest visible region whose port holds the point; -1 for none.
int32_t View_FindAtWindowPoint(int32_t wx, int32_t wy);

// Clears the application-surface flags and every view region.
void Shell_ResetWindowViews();
class CRoom;
// Whether the room draws through views and view i (0 to 7) is visible.
bool Room_ViewVisible(const CRoom* room, int32_t view);
// The inverse view-projection matrix of view i's camera, the camera updated
// first when it needs it; false when the view has no camera.
bool View_GetCameraInverseMatrix(const CRoom* room, int32_t view, float matrix[16]);
// Window client coordinates to room coordinates through the visible views;
// unchanged without a room.
void Window_MouseToRoom(int32_t x, int32_t y, float* roomX, float* roomY);
