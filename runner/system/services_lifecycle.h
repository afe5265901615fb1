// Entries of the small services still to be built: the video player's
// per-frame step.
#pragma once

#include <cstdint>

void Video_Update();
