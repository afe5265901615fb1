#include "runner/gfx/gfx_hooks.h"

#include "runner/gfx/gr_frame.h"

GfxHooks g_GfxHooks;

bool GfxHooks_SpriteExists(int32_t sprite)
{
    return g_GfxHooks.spriteExists != nullptr && g_GfxHooks.spriteExists(sprite);
}

bool GfxHooks_SpriteFirstFrameTexture(int32_t sprite, int32_t* texture)
{
    return g_GfxHooks.spriteFirstFrameTexture != nullptr && g_GfxHooks.spriteFirstFrameTexture(sprite, texture);
}

void GfxHooks_AppSurfaceDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    if (g_GfxHooks.appSurfaceDrawRect != nullptr) {
        g_GfxHooks.appSurfaceDrawRect(left, top, right, bottom);
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    *left = 0;
    *top = 0;
    *right = width;
    *bottom = height;
}

bool GfxHooks_PerspectiveCamera() { return g_GfxHooks.perspectiveCamera != nullptr && g_GfxHooks.perspectiveCamera(); }
