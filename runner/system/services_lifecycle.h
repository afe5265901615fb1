// Start-up, per-frame and shut-down entries of the small services: video,
// extensions and the skeleton-animation kit.
#pragma once

#include <cstdint>

void Video_Update();
void Extensions_FreePlatformStubs();
// The skeleton-animation kit's load errors: their count and the last text.
int32_t Skeleton_LoadErrorCount();
const char* Skeleton_LastLoadError();
