// What the graphics layer asks of subsystems above it: the sprite table
// (the texture groups' fallback sprite, sprites built from loaded images),
// HTTP (the downloads of image loads from an address) and room drawing
// (where the application surface is shown, whether the active camera has a
// perspective projection, the current room's size, and the cameras the
// surface stack saves and puts back). Each owner fills its routines when its
// state first exists; until then the callers below answer as if that
// subsystem had nothing: no sprite, no download, the whole screen, no
// camera, no room.
#pragma once

#include <cstdint>

struct ImageLoadRequest;

// What the surface stack saves of the drawing set-up around a change of
// target: the active camera's view and matrices, or the 2-D view rectangle.
struct SurfaceCameraState {
    int32_t cameraId = -1;  // -1 none, -2 a camera deleted since
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f, angle = 0.0f;
    float view[16] = {};
    float projection[16] = {};
};

// A download's completion gets the data (null on failure) and the http status.
using HttpDownloadCompletion = void (*)(uint8_t* data, uint32_t size, int32_t httpStatus, int64_t user);

struct GfxHooks {
    // Filled by the sprite table (runner/assets/sprite_table.cpp).
    bool (*spriteExists)(int32_t sprite) = nullptr;
    // The texture id of the sprite's first frame; false when there is no such sprite.
    bool (*spriteFirstFrameTexture)(int32_t sprite, int32_t* texture) = nullptr;
    // Left empty until sprites are built at run time: builds the sprite from
    // a finished image load's images.
    bool (*spriteBuildFromImageRequest)(int32_t sprite, ImageLoadRequest* request) = nullptr;
    // Left empty until HTTP requests are built: starts a download; false when it cannot start.
    bool (*httpDownload)(const char* address, HttpDownloadCompletion completion, int64_t user) = nullptr;
    // Filled by room drawing once it uses the application surface (runner/draw/room/room_draw_frame.cpp).
    void (*appSurfaceDrawRect)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = nullptr;
    // Filled by the camera manager (runner/room/camera/camera_manager.cpp).
    bool (*perspectiveCamera)() = nullptr;
    // Filled with the camera manager too (runner/room/camera/room_view_queries.cpp,
    // runner/room/room_surface_view.cpp).
    bool (*roomSize)(int32_t* width, int32_t* height) = nullptr;
    void (*surfaceViewSave)(SurfaceCameraState* state) = nullptr;
    void (*surfaceViewSetupTarget)(int32_t width, int32_t height) = nullptr;
    void (*surfaceViewRestore)(const SurfaceCameraState& state) = nullptr;
    // True when the room is drawing its GUI pass; its GUI view is then put back.
    bool (*surfaceViewRestoreGui)() = nullptr;
};
extern GfxHooks g_GfxHooks;

bool GfxHooks_SpriteExists(int32_t sprite);
bool GfxHooks_SpriteFirstFrameTexture(int32_t sprite, int32_t* texture);
// False without the hooks: no sprite is built and no download starts.
bool GfxHooks_SpriteBuildFromImageRequest(int32_t sprite, ImageLoadRequest* request);
bool GfxHooks_HttpDownload(const char* address, HttpDownloadCompletion completion, int64_t user);
// The rectangle of the window the application surface is shown in; right
// and bottom are edges. Without room drawing, the whole screen.
void GfxHooks_AppSurfaceDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
bool GfxHooks_PerspectiveCamera();
// The current room's size; false when there is no room.
bool GfxHooks_RoomSize(int32_t* width, int32_t* height);
// The active camera (without one, the view rectangle) saved, the default
// room camera pointed over (0, 0, width, height), and the saved state put
// back. Without room drawing, only the view rectangle.
void GfxHooks_SurfaceViewSave(SurfaceCameraState* state);
void GfxHooks_SurfaceViewSetupTarget(int32_t width, int32_t height);
void GfxHooks_SurfaceViewRestore(const SurfaceCameraState& state);
// Puts the GUI view back when the room is drawing its GUI pass; false when not.
bool GfxHooks_SurfaceViewRestoreGui();
