/*
 * Passes each question to the routine its owner put in one shared table, and answers by itself
 * while that entry is null. The yes-or-no callers then give false and leave their outputs
 * unwritten; the others fall back to the screen size or the 2-D view rectangle. Entries are tested
 * at each call, so an owner may fill its own at any time.
 */
#include "runner/gfx/gfx_hooks.h"

#include "runner/gfx/gr_frame.h"
#include "runner/gfx/gr_view.h"

GfxHooks g_GfxHooks;

bool GfxHooks_SpriteExists(int32_t sprite)
{
    return g_GfxHooks.spriteExists != nullptr && g_GfxHooks.spriteExists(sprite);
}

bool GfxHooks_SpriteFirstFrameTexture(int32_t sprite, int32_t* texture)
{
    return g_GfxHooks.spriteFirstFrameTexture != nullptr && g_GfxHooks.spriteFirstFrameTexture(sprite, texture);
}

bool GfxHooks_SpriteBuildFromImageRequest(int32_t sprite, ImageLoadRequest* request)
{
    return g_GfxHooks.spriteBuildFromImageRequest != nullptr && g_GfxHooks.spriteBuildFromImageRequest(sprite, request);
}

bool GfxHooks_HttpDownload(const char* address, HttpDownloadCompletion completion, int64_t user)
{
    return g_GfxHooks.httpDownload != nullptr && g_GfxHooks.httpDownload(address, completion, user);
}

void GfxHooks_AppSurfaceDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom)
{
    if (g_GfxHooks.appSurfaceDrawRect != nullptr) {
        g_GfxHooks.appSurfaceDrawRect(left, top, right, bottom);
        return;
    }
    // With the origin at 0, the edges equal the size: a 1280 by 720 screen gives 0, 0, 1280, 720.
    int32_t width = 0;
    int32_t height = 0;
    GR_GetScreenSize(&width, &height);
    *left = 0;
    *top = 0;
    *right = width;
    *bottom = height;
}

bool GfxHooks_PerspectiveCamera() { return g_GfxHooks.perspectiveCamera != nullptr && g_GfxHooks.perspectiveCamera(); }

bool GfxHooks_RoomSize(int32_t* width, int32_t* height)
{
    return g_GfxHooks.roomSize != nullptr && g_GfxHooks.roomSize(width, height);
}

void GfxHooks_SurfaceViewSave(SurfaceCameraState* state)
{
    if (g_GfxHooks.surfaceViewSave != nullptr) {
        g_GfxHooks.surfaceViewSave(state);
        return;
    }
    // No camera is recorded, and the state's two matrices stay as they were, because the fallback
    // restore uses the rectangle and angle alone.
    state->cameraId = -1;
    state->x = g_View.x;
    state->y = g_View.y;
    state->width = g_View.width;
    state->height = g_View.height;
    state->angle = g_View.angle;
}

void GfxHooks_SurfaceViewSetupTarget(int32_t width, int32_t height)
{
    if (g_GfxHooks.surfaceViewSetupTarget != nullptr) {
        g_GfxHooks.surfaceViewSetupTarget(width, height);
        return;
    }
    // The view is laid unrotated over the whole target, so a 256 by 128 surface gets the area 0,
    // 0, 256, 128.
    GR_SetViewArea(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f);
}

void GfxHooks_SurfaceViewRestore(const SurfaceCameraState& state)
{
    if (g_GfxHooks.surfaceViewRestore != nullptr) {
        g_GfxHooks.surfaceViewRestore(state);
        return;
    }
    // These are the five values the fallback save took from g_View.
    GR_SetViewArea(state.x, state.y, state.width, state.height, state.angle);
}

bool GfxHooks_SurfaceViewRestoreGui()
{
    return g_GfxHooks.surfaceViewRestoreGui != nullptr && g_GfxHooks.surfaceViewRestoreGui();
}
