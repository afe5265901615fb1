#include "runner/core/mutex.h"

namespace {

// About a microsecond of asking before the thread sleeps: most locks are held
// for a handful of instructions, and a sleep and a wake cost two system calls.
constexpr int kSpins = 100;

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void Mutex::LockContended()
{
    for (int spin = 0; spin < kSpins; ++spin) {
        CpuRelax();
        uint32_t expected = kFree;
        if (m_state.load(std::memory_order_relaxed) == kFree &&
            m_state.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed)) {
            return;
        }
    }
    // From here the word says kWaited whenever this thread may sleep, so the
    // holder's release wakes it. Taking the lock this way leaves kWaited in
    // place, which costs at most one needless wake when nobody else waits.
    while (m_state.exchange(kWaited, std::memory_order_acquire) != kFree) {
        m_state.wait(kWaited, std::memory_order_relaxed);
    }
}

void Mutex::WakeOne() { m_state.notify_one(); }
