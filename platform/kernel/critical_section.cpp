/*
 * Wraps a recursive pthread mutex, so a thread that holds the lock may enter again and must leave
 * as many times as it entered.
 */
#include "platform/kernel/critical_section.h"

bool CriticalSection_Init(CriticalSection* section)
{
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return false;
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    const bool made = pthread_mutex_init(&section->mutex, &attributes) == 0;
    // The finished mutex no longer needs the attributes, so they go whether or not it was made.
    pthread_mutexattr_destroy(&attributes);
    return made;
}

void CriticalSection_Delete(CriticalSection* section) { pthread_mutex_destroy(&section->mutex); }
void CriticalSection_Enter(CriticalSection* section) { pthread_mutex_lock(&section->mutex); }
void CriticalSection_Leave(CriticalSection* section) { pthread_mutex_unlock(&section->mutex); }
