// The buffer table.
#pragma once

class Mutex;

void Buffer_FreeAll();
// "g_pBufferMutex": held while a frame runs; the buffer built-ins create it.
Mutex* Runner_MainLock();
