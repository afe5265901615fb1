// The display reset: the window or fullscreen size applied again and the
// swap chain rebuilt at it. A window size change asks for it with a
// countdown of 10 ticks (the size is applied for nine, the swap chain follows
// on the tenth); display_reset asks with a countdown of 1.
#pragma once

#include <cstdint>

struct DisplayResetState {
    int32_t countdown = 0;  // 0 idle, 1 reset this tick, above 1 apply the requested size and count down
    int32_t requestedWidth = -1;  // -1: none
    int32_t requestedHeight = -1;
    int32_t rememberedWidth = 0;  // the windowed size while fullscreen
    int32_t rememberedHeight = 0;
    int32_t startWindowedWidth = -1;  // saved when the game started fullscreen; -1 none
    int32_t startWindowedHeight = -1;
    bool sizeAlreadyApplied = false;  // the user resized the window: only the swap chain must follow
};
extern DisplayResetState g_DisplayReset;

// The tick's step: above 1 applies the requested size and counts down,
// exactly 1 resets the display and stops the countdown. True after a reset.
bool GR_D3D_TickDisplayReset();
bool GR_D3D_Reset();
void GR_D3D_ApplyDisplayMode();
void GR_Window_ApplyRequestedSize();
