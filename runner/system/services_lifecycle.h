// Entries of the small services a later wave builds: the video player's
// per-frame step.
#pragma once

#include <cstdint>

void Video_Update();
