// Stands in for the buffers' main lock until the buffer built-ins create it.
#include "runner/core/mutex.h"
#include "runner/shell/startup_services.h"

Mutex* Runner_MainLock()
{
    static Mutex* lock = new Mutex("g_pBufferMutex");
    return lock;
}
