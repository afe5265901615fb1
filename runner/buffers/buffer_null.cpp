// Replaced by W2.04's buffer table, which frees the buffers and creates their
// main lock: until then nothing is freed and the first frame makes the lock.
#include "runner/buffers/buffer_table.h"

#include "runner/core/mutex.h"

void Buffer_FreeAll() {}

Mutex* Runner_MainLock()
{
    static Mutex* lock = new Mutex("g_pBufferMutex");
    return lock;
}
