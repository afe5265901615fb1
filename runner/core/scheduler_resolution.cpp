// The system timer resolution. Linux timers already wake to well under a
// millisecond, so there is no system call to make: a request is clamped to
// the 1 ms period this system reports and otherwise only bookkept, with the
// sleep margin lowered to it as the pacing code expects.
#include "runner/core/scheduler_resolution.h"

#include <algorithm>

#include "runner/core/console.h"
#include "runner/core/timing.h"

namespace {

struct SchedulerResolution {
    bool set = false;
    int32_t period = 0;
    int32_t savedSleepMargin = 0;
};
SchedulerResolution s_scheduler;

}  // namespace

void Runner_SetSchedulerResolution(int32_t milliseconds)
{
    if (s_scheduler.set) {
        g_OutputConsole->Output("Unsetting previous scheduler resolution of %d\n", s_scheduler.period);
        s_scheduler.set = false;
        g_SleepMargin = s_scheduler.savedSleepMargin;
    }
    if (milliseconds <= 0) return;
    const int32_t period = std::clamp(milliseconds, kSchedulerMinimumPeriod, kSchedulerMaximumPeriod);
    s_scheduler = SchedulerResolution{true, period, g_SleepMargin.load()};
    g_OutputConsole->Output("Setting scheduler resolution to %d\n", period);
    g_SleepMargin = std::min(g_SleepMargin.load(), period);
}

int32_t Runner_GetSchedulerResolution() { return s_scheduler.set ? s_scheduler.period : -1; }
