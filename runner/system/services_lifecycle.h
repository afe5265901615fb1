// Start-up, per-frame and shut-down entries of the small services: high
// scores, video, extensions and the skeleton-animation kit.
#pragma once

#include <cstdint>

void HighScore_Init();
void HighScore_Save();
void Video_Update();
void Extensions_FreePlatformStubs();
// The skeleton-animation kit's load errors: their count and the last text.
int32_t Skeleton_LoadErrorCount();
const char* Skeleton_LastLoadError();
