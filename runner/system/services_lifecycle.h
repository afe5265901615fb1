// Entries of the small services still to be built: the video player's
// per-frame step and the skeleton-animation kit's load errors.
#pragma once

#include <cstdint>

void Video_Update();
// The skeleton-animation kit's load errors: their count and the last text.
int32_t Skeleton_LoadErrorCount();
const char* Skeleton_LastLoadError();
