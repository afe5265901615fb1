// Stand-in for stopping and releasing voices until playing sounds is built
// (play queues, stream channels and emitters come with it): buffered voices
// stop and release as they will; the effective gain is the voice's gain times
// its sound's.
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/audio/sound_data.h"

namespace {

uint32_t SourceOf(const AudioVoice* voice)
{
    const std::vector<uint32_t>& pool = Audio_SourcePool();
    if (voice->slot < 0 || static_cast<size_t>(voice->slot) >= pool.size()) return 0;
    return pool[static_cast<size_t>(voice->slot)];
}

}  // namespace

void Audio_StopVoice(AudioVoice* voice, bool immediate)
{
    if (voice == nullptr || voice->active == 0) return;
    const uint32_t source = SourceOf(voice);
    if (immediate) {
        if (voice->stopping == 0) VoiceEndTracker_MarkStopped(source);
        voice->stopped = 1;
        if (Audio_GetSound(voice->sound) != nullptr) alSourceStop(source);
        Audio_ReleaseVoice(voice);
        return;
    }
    if (voice->stopping != 0) return;
    voice->stopping = 1;
    GainRamp_Set(voice->gain, 0.0f, 0);
    voice->priority = -1e9f;
    alSourcef(source, AL_GAIN, Voice_GetEffectiveGain(voice));
    VoiceEndTracker_MarkStopped(source);
}

void Audio_ReleaseVoice(AudioVoice* voice)
{
    voice->active = 0;
    voice->stopping = 0;
    voice->stopped = 0;
    alSourcei(SourceOf(voice), AL_BUFFER, 0);
}

float Voice_GetEffectiveGain(const AudioVoice* voice)
{
    const SoundData* sound = Audio_GetSound(voice->sound);
    return voice->gain.value * (sound != nullptr ? sound->gain.value : 1.0f);
}
