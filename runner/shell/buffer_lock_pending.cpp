// Replaced by W2.04's buffer table, which creates the buffers' main lock:
// until then the first frame makes it.
#include "runner/core/mutex.h"
#include "runner/shell/startup_services.h"

Mutex* Runner_MainLock()
{
    static Mutex* lock = new Mutex("g_pBufferMutex");
    return lock;
}
