// What effects ask of the layers above the graphics layer: filled at start-up
// by the asset lookup (runner/lookup/asset_lookup.cpp: sprites and scripts)
// and the room's effects (runner/room/room_effects.cpp: the cameras). Empty
// entries answer as if there were no sprites, no scripts and no cameras.
#pragma once

#include <cstdint>

struct RValue;

struct FxHooks {
    // The sprite of that name, -1 when none (a sampler parameter's default).
    int32_t (*spriteFind)(const char* name) = nullptr;
    // The script id (100000 and up) of that name, -1 when none.
    int32_t (*scriptFind)(const char* name) = nullptr;
    // The texture of the sprite's first frame and the sprite's size; false
    // for no sprite, and for vector and skeleton sprites.
    bool (*samplerSprite)(int32_t sprite, int32_t* texture, int32_t* width, int32_t* height) = nullptr;
    // Gives the default camera the view and projection and applies it.
    void (*applyDefaultCamera)(const float view[16], const float projection[16]) = nullptr;
    // The active camera's view position; (0, 0) without one.
    void (*cameraViewPosition)(float* x, float* y) = nullptr;
};
extern constinit FxHooks g_FxHooks;
