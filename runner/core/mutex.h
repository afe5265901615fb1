// The runner's lock: re-entrant for the thread that holds it, safe from any thread.
#pragma once

struct CriticalSection;

class Mutex {
public:
    // The name documents the lock at its point of creation; it is not stored.
    explicit Mutex(const char* name = nullptr);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Makes the lock when the constructor could not; true when it exists.
    bool Init(const char* name);
    bool Lock();
    void Unlock();

private:
    // Lives on the C heap: the memory manager itself takes Mutexes.
    CriticalSection* m_pCriticalSection = nullptr;
};

// Holds a Mutex for the life of a scope.
class MutexLock {
public:
    explicit MutexLock(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexLock() { m_mutex.Unlock(); }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

private:
    Mutex& m_mutex;
};
