// video_draw: the newest frame copied into the video surface, which game
// code draws like any other surface. The surface and its staging buffer are
// made for the player's frame size and remade when that changes.
#pragma once

#include <cstdint>

struct RValue;

// Fills result with the array [status, surface, -1]: status -1 without a
// player (or a finished one), else 0; the surface -1 when there is no frame.
void Video_Draw(RValue* result);

// Frees the player and video_draw's surface and buffer (shut-down, restart).
void Video_Shutdown();
