// The buffer table: the byte buffers game code makes and refers to by index.
#pragma once

#include <cstdint>

// Slots of the buffer table.
int32_t Buffer_Count();
