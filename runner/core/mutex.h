// The runner's lock: re-entrant for the thread that holds it, safe from any thread.
//
// The lock is one word taken with a single compare-and-swap when nobody holds
// it, and given back with a single exchange; only a thread that finds it held
// goes out of line, spins briefly and then sleeps on the word until the holder
// wakes it. Nothing is allocated and nothing needs tearing down, so a Mutex
// can live in static storage from before the first static constructor to
// after the last static destructor: the memory manager takes its locks from
// the global new and delete.
#pragma once

#include <atomic>
#include <cstdint>

class Mutex {
public:
    // The name documents the lock at its point of creation; it is not stored.
    constexpr explicit Mutex(const char* /*name*/ = nullptr) {}
    ~Mutex() = default;
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Kept for the callers that make their locks late: the lock always exists.
    bool Init(const char* /*name*/) { return true; }

    bool Lock()
    {
        const uintptr_t self = Self();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return true;
        }
        uint32_t expected = kFree;
        if (!m_state.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
            LockContended();
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
        return true;
    }

    // An unlock by a thread that does not hold the lock changes nothing.
    void Unlock()
    {
        if (m_owner.load(std::memory_order_relaxed) != Self()) return;
        if (--m_depth != 0) return;
        m_owner.store(0, std::memory_order_relaxed);
        if (m_state.exchange(kFree, std::memory_order_release) == kWaited) WakeOne();
    }

private:
    // kWaited: held, and a thread may be asleep on the word.
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kWaited = 2;

    // A token of the calling thread: the address of a thread-local byte,
    // unique among the threads alive.
    static uintptr_t Self()
    {
        static thread_local char t_token;
        return reinterpret_cast<uintptr_t>(&t_token);
    }

    void LockContended();
    void WakeOne();

    std::atomic<uint32_t> m_state{kFree};
    // The holder's token, 0 when free. Only the holder stores its own token,
    // so a thread reads its own token here only while it holds the lock.
    std::atomic<uintptr_t> m_owner{0};
    // Changed only by the holder.
    uint32_t m_depth = 0;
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
