// Presentation: the frame copied onto the back buffer and shown, in step
// with the display when the timing method asks, falling back to sleep-based
// timing when the display cannot be waited on (the usual case here).
#pragma once

#include <cstdint>

#include "platform/graphics/render_device.h"

enum TimingMethod : int32_t { TIMING_SLEEP = 0, TIMING_COUNT_VSYNCS = 1, TIMING_SYSTEM = 2 };

struct PresentState {
    float displayRate = 60.0f;      // Hz, what frame pacing uses
    float compositionRate = 60.0f;  // Hz
    int32_t lastDisplay = -1;
    uint32_t presentCount = 0;
    bool showOnNextPresent = true;  // the first present of each window shows it
    int64_t vblankWaitUS = 0;
    int32_t timingMethod = TIMING_COUNT_VSYNCS;
    int32_t vblanksPerFrame = 0;
    int32_t targetFrameRate = 60;
    bool revertedToSleep = false;
    int64_t lateWaits[60] = {};
    int32_t lateWrite = 0;
    int32_t lateOldest = 0;
    int32_t lateCount = 0;
    int64_t frameStartUS = -1;
    int64_t previousFrameStartUS = -1;
    int64_t slackUS = 0;
};
extern PresentState g_Present;

bool GR_D3D_Present();
// Shows another picture than the frame's (a modal dialog over the game),
// paced as a frame is; the frame's own pictures are left as they are.
bool GR_D3D_PresentPicture(TextureHandle picture);
// True when no wait was made; false when it waited on the display, gave up
// waiting, or a display reset is due this tick.
bool GR_D3D_WaitForVBlank();
void GR_D3D_DrawFullscreenQuad();

// Set by the tick each pass: blanks per game frame (0: no wait) and the game's frame rate.
void GR_SetPresentPacing(int32_t vblanksPerFrame, int32_t targetFrameRate);
void GR_SetTimingMethod(int32_t method);
float GR_GetDisplayRefreshRate();
// The tick's spare-time deletion, run with a budget while waiting for the
// blank; answers the microseconds left. Null: the budget is only slept.
extern int64_t (*g_TrimObjectPoolsHook)(int64_t budgetUS);
