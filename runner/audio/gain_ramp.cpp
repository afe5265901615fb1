/*
 * Moves gains along straight lines in clock time. GainRamp_Set records the line and lists the
 * ramp, and GainRamps_Update recomputes each listed value and drops finished ramps. The list holds
 * bare pointers, so a ramp must stay at its address until it ends or is forgotten.
 */
#include "runner/audio/gain_ramp.h"

#include <algorithm>
#include <vector>

#include "runner/audio/lib/al_device.h"

namespace {

// One entry per GainRamp_Set; a ramp set twice while running is listed twice
// and each entry ends on its own.
std::vector<GainRamp*> s_active;

}  // namespace

void GainRamp_Set(GainRamp& ramp, float target, int32_t milliseconds)
{
    const int64_t now = AudioClock_Now();
    ramp.target = target;
    if (milliseconds < 1) {
        ramp.value = target;
        // An entry left from an earlier set sees this end time and drops out at the next update.
        ramp.endTime = now;
        return;
    }
    const int64_t duration = static_cast<int64_t>(milliseconds) * 1000000;
    // Starting from the current value lets a ramp be retargeted midway without a jump.
    ramp.start = ramp.value;
    ramp.delta = target - ramp.start;
    ramp.startTime = now;
    ramp.endTime = now + duration;
    ramp.inverseDuration = 1.0f / static_cast<float>(duration);
    s_active.push_back(&ramp);
}

bool GainRamp_Update(GainRamp& ramp)
{
    const int64_t now = AudioClock_Now();
    if (now < ramp.endTime) {
        // From 1 to 0 over 100 ms, 25 ms in gives t = 0.25 and a value of 0.75.
        const float t = std::clamp(static_cast<float>(now - ramp.startTime) * ramp.inverseDuration, 0.0f, 1.0f);
        ramp.value = ramp.start + ramp.delta * t;
        return true;
    }
    ramp.value = ramp.target;
    return false;
}

void GainRamps_Update()
{
    std::erase_if(s_active, [](GainRamp* ramp) { return !GainRamp_Update(*ramp); });
}

void GainRamps_Forget(const GainRamp& ramp)
{
    std::erase_if(s_active, [&ramp](GainRamp* listed) { return listed == &ramp; });
}

int32_t GainRamps_ActiveCount() { return static_cast<int32_t>(s_active.size()); }

void GainRamps_Clear() { s_active.clear(); }
