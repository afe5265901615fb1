// The pulled output: the library's device mixes when the program asks.
#include "runner/audio/audio.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/al_device.h"
#include "runner/audio/lib/al_records.h"
#include "runner/audio/ogg/ogg_channel_group.h"

void Audio_SetPulledOutput(int64_t (*nowNanoseconds)())
{
    Device_SetPulled(true);
    // A stream worker would decode on the wall clock and race the pulls.
    OggStreams_SetPolling(true);
    AudioGroupManager_SetInlineLoading(true);
    AudioClock_Set(nowNanoseconds);
}

uint32_t Audio_PulledOutputRate()
{
    const ALCdevice* device = alcGetContextsDevice(g_alCurrentContext.load());
    return Device_Pulled() && device != nullptr ? device->frequency : 0;
}

bool Audio_PullOutput(int16_t* stereo, uint32_t frames) { return Device_PullBlock(stereo, frames); }
