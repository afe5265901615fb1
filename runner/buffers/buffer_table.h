// The buffer table: the byte buffers game code makes and refers to by index.
#pragma once

#include <cstdint>

class Mutex;

// Slots of the buffer table.
int32_t Buffer_Count();
// A buffer's bytes; false for a buffer that does not exist.
bool Buffer_GetBytes(int32_t buffer, const uint8_t** bytes, int32_t* size);
void Buffer_FreeAll();
// "g_pBufferMutex": held while a frame runs; the buffer built-ins create it.
Mutex* Runner_MainLock();
