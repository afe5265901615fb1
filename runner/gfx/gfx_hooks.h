// What the graphics layer asks of subsystems above it: the sprite table
// (the texture groups' fallback sprite, sprites built from loaded images)
// and room drawing (where the application surface is shown, whether the
// active camera has a perspective projection). Each owner fills its routines
// when its state first exists; until then the callers below answer as if
// that subsystem had nothing: no sprite, the whole screen, no camera.
#pragma once

#include <cstdint>

struct GfxHooks {
    // Filled by the sprite table (runner/draw/sprite_table.cpp).
    bool (*spriteExists)(int32_t sprite) = nullptr;
    // The texture id of the sprite's first frame; false when there is no such sprite.
    bool (*spriteFirstFrameTexture)(int32_t sprite, int32_t* texture) = nullptr;
    // Filled by room drawing once it uses the application surface (runner/room/room_draw.cpp).
    void (*appSurfaceDrawRect)(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) = nullptr;
    // Filled by the camera manager (runner/room/camera_manager.cpp).
    bool (*perspectiveCamera)() = nullptr;
};
extern GfxHooks g_GfxHooks;

bool GfxHooks_SpriteExists(int32_t sprite);
bool GfxHooks_SpriteFirstFrameTexture(int32_t sprite, int32_t* texture);
// The rectangle of the window the application surface is shown in; right
// and bottom are edges. Without room drawing, the whole screen.
void GfxHooks_AppSurfaceDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
bool GfxHooks_PerspectiveCamera();
