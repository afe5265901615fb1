// Stands in for what cameras and room drawing reach of areas built later:
// no surface exists, so the application surface is never in use and the
// views are drawn straight to the frame; no cursor sprite is drawn; until
// rooms have layers the draw passes have nothing to
// walk.
#include "runner/room/camera_pending.h"
#include "runner/room/room_draw.h"
#include "runner/room/room_draw_internal.h"

void GR_Surface_ForgetCamera(CCamera* /*camera*/) {}

bool AppSurface_Exists(int32_t /*surface*/) { return false; }
int32_t AppSurface_Create(int32_t /*width*/, int32_t /*height*/) { return -1; }
void AppSurface_Free(int32_t /*surface*/) {}
void AppSurface_Resize(int32_t /*surface*/, int32_t /*width*/, int32_t /*height*/) {}
bool AppSurface_GetSize(int32_t /*surface*/, int32_t* /*width*/, int32_t* /*height*/) { return false; }
void AppSurface_PushTarget(int32_t /*surface*/) {}
void AppSurface_PopTarget() {}
int32_t AppSurface_StackDepth() { return 0; }
void AppSurface_Draw(int32_t /*surface*/, int32_t /*x*/, int32_t /*y*/, int32_t /*w*/, int32_t /*h*/,
                     bool /*keepAspect*/, bool /*resetStates*/)
{
}

void Room_DrawCursorSprite(int32_t /*windowWidth*/, int32_t /*windowHeight*/) {}

void Room_PerformDrawEvent(const float /*rect*/[4], int32_t /*type*/, int32_t /*subtype*/) {}
bool Room_PerformPreDrawEvent(const float /*rect*/[4], int32_t /*type*/, int32_t /*subtype*/, bool /*clear*/)
{
    return false;
}
void Room_DrawLayers(const float /*rect*/[4]) {}
