// The mixer the devices call: a block of frames in the device format, then
// the sources advanced by the same count.
#pragma once

#include <cstdint>

class ALCdevice;

// Sets the device's channel count from its format and builds its panning.
void Mixer_SetUpPanning(ALCdevice* device);
void Mixer_MixBlock(ALCdevice* device, void* out, uint32_t frames, bool rampGains);
void Mixer_AdvanceSources(ALCdevice* device, uint32_t frames);
