// Stopping, releasing, pausing and resuming voices.
#include "runner/audio/audio_voice.h"

#include "runner/audio/audio_buffer_sounds.h"
#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/lib/voice_end_tracker.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_data.h"
#include "runner/core/console.h"

namespace {

// The state stays 0 if the query writes nothing; that is neither playing nor paused, so the
// callers then leave the source alone.
int32_t VoiceStateOf(uint32_t source)
{
    int32_t state = 0;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

}  // namespace

// An immediate stop ends the voice here or through its channel. A soft stop silences it and starts
// the stopping count, leaving it active. The voice of a play queue is handled even when it is
// inactive.
void Audio_StopVoice(AudioVoice* voice, bool immediate)
{
    if (voice == nullptr) return;
    const SoundData* sound = Audio_GetSound(voice->sound);
    const bool queue = sound != nullptr && sound->isPlayQueue != 0;
    if (voice->active == 0 && !queue) return;
    const uint32_t source = Voice_Source(voice);
    if (immediate) {
        // A voice already in a soft stop was marked when that began, so it is not marked twice.
        if (!queue && voice->stopping == 0) VoiceEndTracker_MarkStopped(source);
        voice->stopped = 1;
        if (sound == nullptr) return;
        // A streamed voice stops through its channel, whose end the per-tick
        // update sees and then releases the voice; buffered ones stop here.
        if (sound->streamed != 0 || sound->compressed != 0) {
            COggAudio_Stop(voice->slot);
            return;
        }
        alSourceStop(source);
        if (const uint32_t error = alGetError(); error != AL_NO_ERROR)
            g_DebugConsole->Output("Error stopping sound %d error code %d\n", voice->sound, static_cast<int>(error));
        Audio_ReleaseVoice(voice);
        return;
    }
    // A second soft stop must not restart the count.
    if (voice->stopping != 0) return;
    voice->stopping = 1;
    GainRamp_Set(voice->gain, 0.0f, 0);
    // Far below any usual priority while the voice still holds its slot.
    voice->priority = -1e9f;
    // Comes after the ramp is set to 0, so that the gain sent to the source already includes it.
    alSourcef(source, AL_GAIN, Voice_GetEffectiveGain(voice));
    if (!queue) VoiceEndTracker_MarkStopped(source);
}

// The voice must not be null, and its source should have stopped, since a playing or paused source
// refuses a change of buffer.
void Audio_ReleaseVoice(AudioVoice* voice)
{
    voice->active = 0;
    voice->stopping = 0;
    voice->stopped = 0;
    if (voice->emitter != nullptr) Emitter_RemoveVoice(voice->emitter, voice);
    // A queue's voice hands back the slices it is done with, marked as shut down.
    if (const SoundData* sound = Audio_GetSound(voice->sound); sound != nullptr && sound->isPlayQueue != 0)
        Audio_CollectQueueBuffers(voice, voice->sound, true);
    // Detaches the buffer from the source; the library will not delete a buffer that a source
    // still holds.
    alSourcei(Voice_Source(voice), AL_BUFFER, 0);
}

void Audio_PauseVoice(AudioVoice* voice)
{
    // The lookup is tested here, which lets the next line use the sound without a null check.
    if (voice == nullptr || voice->active == 0 || Audio_GetSound(voice->sound) == nullptr) return;
    if (const SoundData* sound = Audio_GetSound(voice->sound); sound->streamed != 0 || sound->compressed != 0) {
        COggAudio_Pause(voice->slot, voice);
        return;
    }
    const uint32_t source = Voice_Source(voice);
    if (VoiceStateOf(source) != static_cast<int32_t>(AL_PLAYING)) return;
    alSourcePause(source);
    if (const uint32_t error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error pausing sound %d error code %d\n", voice->sound, static_cast<int>(error));
}

void Audio_ResumeVoice(AudioVoice* voice)
{
    if (voice == nullptr || voice->active == 0 || Audio_GetSound(voice->sound) == nullptr) return;
    if (const SoundData* sound = Audio_GetSound(voice->sound); sound->streamed != 0 || sound->compressed != 0) {
        COggAudio_Resume(voice->slot, voice);
        return;
    }
    const uint32_t source = Voice_Source(voice);
    // Playing a stopped source would start it from the beginning, so just a paused one is resumed.
    if (VoiceStateOf(source) != static_cast<int32_t>(AL_PAUSED)) return;
    alSetNextListenerMask(voice->listenerMask);
    alSourcePlay(source);
    if (const uint32_t error = alGetError(); error != AL_NO_ERROR)
        g_DebugConsole->Output("Error resuming sound %d error code %d\n", voice->sound, static_cast<int>(error));
}
