// Time sources game code makes and refers to by index.
#pragma once

#include <cstdint>

// Whether a time source with that index exists.
bool TimeSource_Exists(int32_t index);
