// The buffer table: the byte buffers game code makes and refers to by index.
#pragma once

#include <cstdint>

class Mutex;

// Slots of the buffer table.
int32_t Buffer_Count();
void Buffer_FreeAll();
// "g_pBufferMutex": held while a frame runs; the buffer built-ins create it.
Mutex* Runner_MainLock();
