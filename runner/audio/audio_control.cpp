/*
 * Applies gain, pitch, looping, listener masks and track positions to an id that may name a
 * playing voice, a sound or a queue. Ids from kAudioVoiceBase up are voices, and lower ones go to
 * the sound table. A change to a voice affects that voice alone, while gain, pitch and loop points
 * set on a sound are stored there and passed to the voices playing it. Track positions of streamed
 * or compressed sounds go through the stream channel at the voice's slot, others through the
 * voice's source. Setters ignore unknown ids, and getters answer them with a default.
 */
#include "runner/audio/audio_control.h"

#include <algorithm>

#include "runner/audio/audio.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"
#include "runner/audio/sound_table.h"
#include "runner/core/console.h"

namespace {

// The f32 nearest to 0.0039, and the largest pitch.
constexpr float kPitchMin = 0.0039f;
constexpr float kPitchMax = 256.0f;

bool IsVoiceIdentifier(int32_t id) { return id >= kAudioVoiceBase; }

// Active, not stopping and on a slot: a voice whose source is its own.
bool VoiceIsLive(const AudioVoice* voice)
{
    return voice != nullptr && voice->active != 0 && voice->stopping == 0 && voice->slot >= 0;
}

int32_t SourceStateOf(const AudioVoice* voice)
{
    // Starting from 0 means a query that writes nothing matches neither the playing nor the paused
    // state.
    int32_t state = 0;
    alGetSourcei(Voice_Source(voice), AL_SOURCE_STATE, &state);
    return state;
}

bool PlaysThroughStreams(const SoundData* sound) { return sound->streamed != 0 || sound->compressed != 0; }

// The sound of an id: a voice's sound, or the id's own.
int32_t SoundOfId(int32_t id)
{
    // Lower ids pass through unchecked, so callers still have to handle an id without a sound. A
    // voice that has gone gives -1.
    if (!IsVoiceIdentifier(id)) return id;
    const AudioVoice* voice = Audio_FindVoice(id);
    return voice != nullptr ? voice->sound : -1;
}

double SoundLoopEndClamped(double seconds, double loopStart, double length)
{
    // Zero or less gives 0, which Audio_SetLoopStart takes as no end set. A positive end is raised
    // to the loop start, then cut to the length. With a start of 2 and a length of 10, 1 becomes
    // 2, 12 becomes 10 and -1 becomes 0.
    const double lower = seconds <= 0.0 ? 0.0 : loopStart;
    return std::min(length, std::max(seconds, lower));
}

}  // namespace

void Audio_PauseAll()
{
    for (AudioVoice* voice : Audio_Voices())
        if (voice->active != 0) Audio_PauseVoice(voice);
}

void Audio_ResumeAll()
{
    for (AudioVoice* voice : Audio_Voices())
        if (voice->active != 0) Audio_ResumeVoice(voice);
}

void Audio_SetGain(int32_t id, float gain, int32_t milliseconds)
{
    gain = std::max(gain, 0.0f);
    if (IsVoiceIdentifier(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return;
        GainRamp_Set(voice->gain, gain, milliseconds);
        // A timed change is left to the ramp; just an immediate one is sent to the source here. A
        // voice that is not live keeps the new gain without its source being touched.
        if (milliseconds == 0 && VoiceIsLive(voice))
            alSourcef(Voice_Source(voice), AL_GAIN, Voice_GetEffectiveGain(voice));
        return;
    }
    SoundData* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    GainRamp_Set(sound->gain, gain, milliseconds);
    if (milliseconds != 0) return;
    // One sound can have several voices, and the effective gain is worked out for each, so one
    // shared value will not do.
    for (AudioVoice* voice : Audio_Voices())
        if (voice->sound == id && VoiceIsLive(voice))
            alSourcef(Voice_Source(voice), AL_GAIN, Voice_GetEffectiveGain(voice));
}

float Audio_GetGain(int32_t id)
{
    if (IsVoiceIdentifier(id)) {
        const AudioVoice* voice = Audio_FindVoice(id);
        // This is the voice's own gain and not the effective one that its source receives.
        return voice != nullptr ? voice->gain.value : 0.0f;
    }
    const SoundData* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->gain.value : 0.0f;
}

void Audio_SetPitch(int32_t id, float pitch)
{
    // A pitch of 0 or below becomes 0.0039, and 300 becomes 256.
    pitch = std::clamp(pitch, kPitchMin, kPitchMax);
    if (IsVoiceIdentifier(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return;
        voice->pitch = pitch;
        // Just the slot is tested here, so a stopping voice that still has one also gets the new
        // pitch.
        if (voice->slot >= 0) alSourcef(Voice_Source(voice), AL_PITCH, Voice_GetEffectivePitch(voice));
        return;
    }
    SoundData* sound = Audio_GetSound(id);
    if (sound == nullptr) return;
    sound->pitch = pitch;
    for (AudioVoice* voice : Audio_Voices())
        if (voice->sound == id && VoiceIsLive(voice))
            alSourcef(Voice_Source(voice), AL_PITCH, Voice_GetEffectivePitch(voice));
}

float Audio_GetPitch(int32_t id)
{
    if (IsVoiceIdentifier(id)) {
        const AudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr ? voice->pitch : 1.0f;
    }
    const SoundData* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->pitch : 1.0f;
}

void Audio_SetListenerMask(int32_t id, uint32_t mask)
{
    // A mask belongs to a single voice, so the id of a sound or queue is ignored.
    AudioVoice* voice = IsVoiceIdentifier(id) ? Audio_FindVoice(id) : nullptr;
    if (voice == nullptr) return;
    voice->listenerMask = mask;
    alSourceListenerMask(Voice_Source(voice), mask);
}

uint32_t Audio_GetListenerMask(int32_t id)
{
    const AudioVoice* voice = IsVoiceIdentifier(id) ? Audio_FindVoice(id) : nullptr;
    // An id without a voice reads as mask 1, the lowest bit alone.
    return voice != nullptr ? voice->listenerMask : 1u;
}

void Audio_SetTrackPosition(int32_t id, float seconds)
{
    seconds = std::max(seconds, 0.0f);
    if (IsVoiceIdentifier(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        const SoundData* sound = voice != nullptr ? Audio_GetSound(voice->sound) : nullptr;
        if (sound == nullptr) return;
        // The seek is addressed by slot to the stream channel, and the offset of the voice's
        // source is not set for these sounds.
        if (PlaysThroughStreams(sound)) {
            if (voice->active != 0) COggAudio_Seek(voice->slot, seconds);
            return;
        }
        const int32_t state = SourceStateOf(voice);
        // The offset is set just while the source is playing or paused; in other states the
        // request is dropped.
        if (voice->active == 0 ||
            (state != static_cast<int32_t>(AL_PLAYING) && state != static_cast<int32_t>(AL_PAUSED)))
            return;
        alSourcef(Voice_Source(voice), AL_SEC_OFFSET, seconds);
        Audio_CheckALError("Set track position failed");
        return;
    }
    if (Audio_IsQueueId(id)) {
        g_DebugConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    SoundData* sound = Audio_GetSound(id);
    // The value is kept in the sound, and voices already playing are not moved. A position at or
    // past the end is dropped rather than clamped: for a 10 second sound, 10 is ignored and 9.5 is
    // kept.
    if (sound != nullptr && Audio_GetSoundLength(id) > seconds) sound->startPosition = seconds;
}

float Audio_GetTrackPosition(int32_t id)
{
    const AudioVoice* voice = nullptr;
    if (IsVoiceIdentifier(id)) {
        voice = Audio_FindVoice(id);
    } else if (Audio_IsQueueId(id)) {
        // A queue has no start position of its own to report, so the answer comes from the voice
        // that plays it.
        voice = Audio_FindVoiceOfSound(id);
    } else {
        const SoundData* sound = Audio_GetSound(id);
        return sound != nullptr ? sound->startPosition : 0.0f;
    }
    const SoundData* sound = voice != nullptr ? Audio_GetSound(voice->sound) : nullptr;
    if (sound == nullptr) return 0.0f;
    if (PlaysThroughStreams(sound)) {
        if (voice->stopped != 0) return 0.0f;
        auto* known = const_cast<SoundData*>(sound);
        // The position is worked out with the sample rate, and a rate below 1 counts as not known
        // yet. The query needs write access to the sound, hence the const_cast.
        if (known->sampleRate < 1) COggAudio_QueryFormat(known);
        return COggAudio_TrackPosition(voice->slot, known->sampleRate);
    }
    float seconds = 0.0f;
    alGetSourcef(Voice_Source(voice), AL_SEC_OFFSET, &seconds);
    return seconds;
}

void Audio_SetLoop(int32_t id, bool loop)
{
    AudioVoice* voice = IsVoiceIdentifier(id) ? Audio_FindVoice(id) : nullptr;
    // Queue voices are left out of looping here, and so are sound ids, since this setting is made
    // per voice.
    if (voice == nullptr || Audio_IsQueueId(voice->sound)) return;
    Voice_SetLoop(voice, loop);
}

bool Audio_GetLoop(int32_t id)
{
    const AudioVoice* voice = IsVoiceIdentifier(id) ? Audio_FindVoice(id) : nullptr;
    // The voice may be null here, as for a sound id, so Voice_GetLoop has to give an answer for
    // null.
    return Voice_GetLoop(voice) != 0;
}

void Audio_SetLoopStart(int32_t id, double seconds)
{
    if (IsVoiceIdentifier(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice != nullptr && !Audio_IsQueueId(voice->sound)) Voice_SetLoopStart(voice, seconds);
        return;
    }
    SoundData* sound = Audio_GetSound(id);
    if (sound == nullptr || Audio_IsQueueId(id)) return;
    const double length = Audio_GetSoundLength(id);
    // A loop end of 0 means the whole length is the limit. With a length of 10, a start of 12
    // becomes 10; with the end at 6, a start of 8 becomes 6.
    const double upper = sound->loopEnd > 0.0 ? sound->loopEnd : length;
    sound->loopStart = std::min(upper, std::max(seconds, 0.0));
    // Voices carry their own copy of the loop start, so this also replaces a value set earlier on
    // a single voice.
    for (AudioVoice* voice : Audio_Voices())
        if (voice->sound == id) voice->loopStart = sound->loopStart;
}

void Audio_SetLoopEnd(int32_t id, double seconds)
{
    if (IsVoiceIdentifier(id)) {
        AudioVoice* voice = Audio_FindVoice(id);
        if (voice != nullptr && !Audio_IsQueueId(voice->sound)) Voice_SetLoopEnd(voice, seconds);
        return;
    }
    SoundData* sound = Audio_GetSound(id);
    if (sound == nullptr || Audio_IsQueueId(id)) return;
    // The end is limited by the stored loop start, so when both points move later, setting the
    // start first can cut it to the old end.
    sound->loopEnd = SoundLoopEndClamped(seconds, sound->loopStart, Audio_GetSoundLength(id));
    for (AudioVoice* voice : Audio_Voices())
        if (voice->sound == id) voice->loopEnd = sound->loopEnd;
}

double Audio_GetLoopStart(int32_t id)
{
    // The lookup's result is passed on unchecked, so Voice_GetLoopStart has to accept null for a
    // voice that has gone.
    if (IsVoiceIdentifier(id)) return Voice_GetLoopStart(Audio_FindVoice(id));
    const SoundData* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->loopStart : 0.0;
}

double Audio_GetLoopEnd(int32_t id)
{
    if (IsVoiceIdentifier(id)) return Voice_GetLoopEnd(Audio_FindVoice(id));
    const SoundData* sound = Audio_GetSound(id);
    return sound != nullptr ? sound->loopEnd : 0.0;
}

int32_t Audio_GetSoundType(int32_t id)
{
    const SoundData* sound = Audio_GetSound(SoundOfId(id));
    if (sound == nullptr) return -1;
    // Just the streamed flag counts: a sound that is compressed but not streamed reports 0,
    // although its position is handled by the stream channels.
    return sound->streamed != 0 ? 1 : 0;
}

int32_t Audio_GetSoundGroup(int32_t id)
{
    const SoundData* sound = Audio_GetSound(SoundOfId(id));
    return sound != nullptr ? sound->group : -1;
}

const char* Audio_GetSoundName(int32_t id)
{
    const int32_t sound = SoundOfId(id);
    // The lower test catches the -1 of a missing voice. Ids from kAudioBufferSoundBase up are not
    // looked up as assets and give null.
    return sound >= 0 && sound < kAudioBufferSoundBase ? Sound_GetName(sound) : nullptr;
}
