// The sound assets.
#pragma once

#include <cstdint>

// The name of the sound with that index, null when there is none.
const char* Sound_GetName(int32_t index);
