// What the room's drawing state and the drawing of the room
// (runner/draw/room/room_draw_frame.cpp) share: the camera set-up, the
// application surface over the surface layer (runner/room/room_app_surface.cpp)
// and the back buffer's size.
#pragma once

#include <cstdint>

class CCamera;

// The camera set-up behind Camera_SetupTargetView.
void Camera_SetupForRect(float x, float y, float w, float h, float angle, CCamera* camera);

// --- surfaces -----------------------------------------------------------------------

bool AppSurface_Exists(int32_t surface);
// The application surface made at a size, or remade at a size that
// surface_resize asked for; its id, -1 when none could be made.
int32_t AppSurface_Create(int32_t width, int32_t height);
void AppSurface_Free(int32_t surface);
// False when the id names no surface.
bool AppSurface_GetSize(int32_t surface, int32_t* width, int32_t* height);
void AppSurface_PushTarget(int32_t surface);
void AppSurface_PopTarget();
// Targets game code set and has not reset.
int32_t AppSurface_StackDepth();
// The surface stretched over a window rectangle, keeping its aspect ratio
// when asked, the render states switched off around it with resetStates.
void AppSurface_Draw(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, bool keepAspect, bool resetStates);

// --- the display ---------------------------------------------------------

// Resizes the window and its back buffer to the size a room's views ask for.
void RoomViews_SetBackBufferSize(int32_t width, int32_t height);
