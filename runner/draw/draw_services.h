// What the drawing built-ins use of areas built elsewhere: sprites for
// draw_self, views and read-back for draw_getpixel. Stood in for by
// draw_services_pending.cpp until those land.
#pragma once

#include <cstdint>

class CInstance;

// Draws the instance's sprite at its frame, position, scale, angle, blend and alpha.
void Sprite_DrawInstanceSelf(CInstance* self);
// A room position through the view being drawn onto the current target's pixels.
void DrawPixel_RoomToTarget(float x, float y, int32_t* px, int32_t* py);
// Flushes the batch and reads one pixel of the current colour target into
// out (at most 16 bytes) with the target's surface format; false when
// nothing can be read.
bool Graphics_GrabPixel(int32_t x, int32_t y, uint8_t out[16], int32_t* format);
