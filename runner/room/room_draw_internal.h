// What the room-drawing files share, and what they reach of areas built
// later: surfaces, sprites and the layers' element kinds.
// runner/room/room_draw_pending.cpp stands in for those until they land.
#pragma once

#include <cstdint>

class CCamera;
class CInstance;

// The camera set-up behind Camera_SetupTargetView.
void Camera_SetupForRect(float x, float y, float w, float h, float angle, CCamera* camera);
// The layer walk of one view: every visible layer's elements by kind.
void Room_DrawLayers(const float rect[4]);

// --- surfaces -----------------------------------------------------------------------

bool AppSurface_Exists(int32_t surface);
// The application surface made at a size; its id, -1 when none could be made.
int32_t AppSurface_Create(int32_t width, int32_t height);
void AppSurface_Free(int32_t surface);
void AppSurface_Resize(int32_t surface, int32_t width, int32_t height);
// False when the id names no surface.
bool AppSurface_GetSize(int32_t surface, int32_t* width, int32_t* height);
void AppSurface_PushTarget(int32_t surface);
void AppSurface_PopTarget();
// Targets game code set and has not reset.
int32_t AppSurface_StackDepth();
// The surface stretched over a window rectangle, keeping its aspect ratio
// when asked, the render states switched off around it with resetStates.
void AppSurface_Draw(int32_t surface, int32_t x, int32_t y, int32_t w, int32_t h, bool keepAspect,
                     bool resetStates);

// --- sprites ------------------------------------------------------------

// The cursor sprite at the mouse, when cursor_sprite names one.
void Room_DrawCursorSprite(int32_t windowWidth, int32_t windowHeight);
// An instance without a draw event: its sprite, simply or in full.
void Instance_DrawSprite(CInstance* instance);
