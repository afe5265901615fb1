// A gain moving linearly to a target over milliseconds of the audio clock,
// for sounds, voices and audio groups. Running ramps sit in one active list
// that the audio tick walks.
#pragma once

#include <cstdint>

struct GainRamp {
    float value = 1.0f;
    float start = 1.0f;
    float target = 1.0f;
    float delta = 0.0f;
    int64_t startTime = 0;
    int64_t endTime = 0;
    float inverseDuration = 0.0f;
};

// Below 1 ms the value is set at once and no entry joins the active list.
void GainRamp_Set(GainRamp& ramp, float target, int32_t milliseconds);
// True while the ramp still runs; at its end the value is the target.
bool GainRamp_Update(GainRamp& ramp);

// Updates every listed ramp and unlists those that ended.
void GainRamps_Update();
// Unlists every entry of a ramp about to be destroyed.
void GainRamps_Forget(const GainRamp& ramp);
int32_t GainRamps_ActiveCount();
void GainRamps_Clear();
