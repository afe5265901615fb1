// The pulled device: its owner asks for each block, so the output keeps the
// owner's clock (the test driver's fixed one) rather than the device's.
#include <atomic>

#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/lib/mixer.h"

namespace {

std::atomic<bool> s_pulled{false};

}  // namespace

void Device_SetPulled(bool pulled) { s_pulled.store(pulled); }

bool Device_Pulled() { return s_pulled.load(); }

bool Device_PullBlock(int16_t* out, uint32_t frames)
{
    ALCdevice* device = alcGetContextsDevice(g_alCurrentContext.load());
    if (dynamic_cast<ALCdevice_pulled*>(device) == nullptr || device->format != AL_FORMAT_STEREO16) return false;
    // The mixer writes nothing while there is no bus to mix into.
    for (uint32_t i = 0; i < frames * device->channelCount; ++i) out[i] = 0;
    Mixer_MixBlock(device, out, frames, true);
    Mixer_AdvanceSources(device, frames);
    device->blocksRendered.fetch_add(1);
    return true;
}
