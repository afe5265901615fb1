// What the surface stack uses of the rooms' cameras and GUI pass: saving the
// active camera, pointing the default room camera at a surface, and putting
// a saved camera or view rectangle back. Room drawing provides them
// (runner/room/room_surface_view.cpp).
#pragma once

#include <cstdint>

struct SurfaceCameraState {
    int32_t cameraId = -1;  // -1 none, -2 a camera deleted since
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, angle = 0.0f;
    float view[16] = {};
    float projection[16] = {};
};

// The active camera's view and matrices, or the 2-D view rectangle.
void SurfaceView_Save(SurfaceCameraState* state);
// The default room camera over (0, 0, width, height), angle 0.
void SurfaceView_SetupTarget(int32_t width, int32_t height);
// Puts the saved camera or rectangle back.
void SurfaceView_Restore(const SurfaceCameraState& state);
// The room is drawing its GUI pass, and the GUI view it keeps.
bool SurfaceView_InGuiPass();
void SurfaceView_RestoreGui();
// The view-culling switch of room drawing.
bool SurfaceView_GetCulling();
void SurfaceView_SetCulling(bool on);
