// Re-entrant lock: the stand-in for a critical section.
#pragma once

#include <pthread.h>

struct CriticalSection {
    pthread_mutex_t mutex;
};

// Returns false when the system refused to make the lock.
bool CriticalSection_Init(CriticalSection* section);
void CriticalSection_Delete(CriticalSection* section);
void CriticalSection_Enter(CriticalSection* section);
void CriticalSection_Leave(CriticalSection* section);
