// The room side of room drawing: the application surface, the port scale
// and the view extents that drawing keeps and input mapping and culling
// read, the views' cameras and the GUI view. The drawing itself, once per
// frame, is runner/draw/room/room_draw_frame.h.
#pragma once

#include <cstdint>

class CRoom;

// The application surface: the surface the room's views are drawn into
// while it is in use.
constexpr int32_t APP_SURFACE_NONE = static_cast<int32_t>(0xFEEEDEAD);
struct AppSurfaceState {
    bool wanted = true;  // application_surface_enable
    bool inUse = false;  // wanted, as the last DrawRoom latched it
    int32_t id = APP_SURFACE_NONE;
    int32_t width = 0;
    int32_t height = 0;
    int32_t wantedWidth = 0;
    int32_t wantedHeight = 0;
    bool autoDraw = true;  // application_surface_draw_enable
};
extern AppSurfaceState g_AppSurface;

struct RoomDrawState {
    float extents[4] = {};  // x1, y1, x2, y2 of what the current view shows
    int32_t viewCurrent = 0;
    // 1 except while the views are drawn.
    float portScaleX = 1.0f;
    float portScaleY = 1.0f;
    // The scale the latest view update computed: the frame target's size
    // (the application surface's, else the window's) over the union of the
    // visible ports. The views are drawn and the mouse is mapped with it.
    float viewsPortScaleX = 1.0f;
    float viewsPortScaleY = 1.0f;
    float guiInverse[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    int32_t guiWidth = -1;  // -1: not set
    int32_t guiHeight = -1;
    bool guiMaximise = false;
    float guiMaximiseOffsetX = 2147483648.0f;  // 2147483648: not set
    float guiMaximiseOffsetY = 2147483648.0f;
    float guiMaximiseScaleX = 1.0f;
    float guiMaximiseScaleY = 1.0f;
    bool drawingGui = false;
    int64_t clearMicroseconds = 0;
};
extern RoomDrawState g_RoomDraw;

// The GUI settings and the port scale to their defaults, at game-data load.
void RoomDraw_Init();
// The application surface's size follows the window's until it is made.
void AppSurface_InitSize(int32_t width, int32_t height);

// Updates the cameras of the visible views and records their regions.
void Room_UpdateViews();
// Sizes the back buffer for the current room's ports (or its size).
void Room_SetupViewsForRoom();
// The same, as room switching calls it at a room's start.
void Room_SetUpViews(CRoom* room);
// Points the default camera at a rectangle and makes it active; the
// previously active camera's id, -1 for none.
int32_t Camera_SetupTargetView(float x, float y, float w, float h, float angle);
// The GUI view matrix and its inverse, scale and offset.
void Gui_BuildMatrix(float view[16], float inverse[16], float* sx, float* sy, float* ox, float* oy);
// Rebuilds the GUI view matrix after a GUI size change.
void Gui_ApplySize();
// Viewport, projection and view of the GUI pass.
void Gui_RestoreView();
// The window-to-GUI transform: 4x4 floats, row vectors.
const float* Gui_GetWindowToGuiMatrix();
// The rectangle of the window (back buffer) the application surface is
// drawn to: the whole window, or the centred part that keeps the surface's
// aspect ratio. Right and bottom are edges, not sizes.
void AppSurface_GetDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);

// The view being drawn; -1 when no room exists.
int32_t View_GetCurrent();
// A view's area, port or angle changed: the graphics layer's view-changed
// flag (runner/room/camera/view_builtins.cpp).
void GR_MarkViewDirty();
