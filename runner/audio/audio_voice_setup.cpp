// Setting a voice up on its source, and the values it plays with.
#include <algorithm>
#include <vector>

#include "runner/audio/audio_emitter.h"
#include "runner/audio/audio_groups.h"
#include "runner/audio/audio_listener.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/gain_ramp.h"
#include "runner/audio/lib/al.h"
#include "runner/audio/ogg_audio.h"
#include "runner/audio/sound_assets.h"
#include "runner/audio/sound_data.h"

namespace {

// Gate for the loop setters and getters below: when it fails, the setters change nothing and the
// getters answer 0. The null test has to come first, because the later tests read the voice's
// fields.
bool VoiceUsable(const AudioVoice* voice)
{
    return voice != nullptr && voice->active != 0 && voice->stopping == 0 && Voice_Source(voice) != 0;
}

}  // namespace

// The slot is the index into the source pool, so a voice with a negative slot, or one past the
// pool's end, has no source. Null is accepted here, which lets callers ask before checking the
// voice.
uint32_t Voice_Source(const AudioVoice* voice)
{
    const std::vector<uint32_t>& pool = Audio_SourcePool();
    if (voice == nullptr || voice->slot < 0 || static_cast<size_t>(voice->slot) >= pool.size()) return 0;
    return pool[static_cast<size_t>(voice->slot)];
}

// Nothing here keeps the pointer, so the new record belongs to the caller. Only the record is
// filled in; its source is not touched until Voice_Setup.
AudioVoice* Voice_Create(int32_t slot)
{
    auto* voice = new AudioVoice;
    voice->slot = slot;
    voice->sound = 0;
    voice->priority = 1.0f;
    voice->offset = 0.0f;
    voice->listenerMask = Audio_GetDefaultListenerMask();
    return voice;
}

// The request must carry a sound, which is read without a null check, and the voice must already
// have its slot, since that is how its source is found. The active and streamed fields are left as
// they are.
void Voice_Setup(AudioVoice* voice, const VoicePlayParams& request)
{
    voice->stopping = 0;
    voice->id = Audio_TakeVoiceId();
    voice->sound = request.soundId;
    voice->priority = request.priority;
    // A play queue's own voice never loops, whatever the request says.
    voice->loop = request.sound->isPlayQueue != 0 ? 0 : request.loop;
    GainRamp_Set(voice->gain, request.gain, 0);
    // Stored as given, so -1 stays in the voice and is resolved only in Voice_GetStartOffset.
    voice->offset = request.offset;
    voice->pitch = request.pitch;
    voice->listenerMask = request.listenerMask;
    voice->emitter = request.emitter;
    voice->loopStart = request.sound->loopStart;
    voice->loopEnd = request.sound->loopEnd;
    // A request of kind 2 without an emitter is not registered anywhere and is later placed like a
    // plain one.
    if (request.kind == 2 && request.emitter != nullptr) Emitter_AddVoice(request.emitter, voice);
    // This has to come last: it reads the gain, pitch, offset, loop points, sound and emitter back
    // from the voice, so any of them set afterwards would miss the source.
    Voice_ConfigureSource(voice, request);
}

void Voice_ConfigureSource(AudioVoice* voice, const VoicePlayParams& request)
{
    const uint32_t source = Voice_Source(voice);
    const SoundData* sound = request.sound;
    if (sound->streamed != 0 || sound->compressed != 0) {
        // Looping is switched off on the source itself; for a streamed voice the loop is handled
        // by its stream channel, as in Voice_SetLoop.
        alSourcei(source, AL_LOOPING, 0);
    } else if (sound->isPlayQueue == 0) {
        // The buffer is attached before the offset and the loop points, because those are
        // positions within it. A play queue that is neither streamed nor compressed takes neither
        // branch and keeps the source's buffer and looping state.
        alSourcei(source, AL_BUFFER, sound->buffer);
        alSourcef(source, AL_SEC_OFFSET, Voice_GetStartOffset(voice));
        alSourcei(source, AL_LOOPING, request.loop);
        alSourceLoopPointd(source, AL_LOOP_POINT_START, voice->loopStart);
        alSourceLoopPointd(source, AL_LOOP_POINT_END, voice->loopEnd);
    }
    alSourcef(source, AL_GAIN, Voice_GetEffectiveGain(voice));
    alSourcef(source, AL_PITCH, Voice_GetEffectivePitch(voice));
    alSourceBus(source, Voice_GetBus(voice));
    alSetNextListenerMask(voice->listenerMask);
    if (request.kind == 1) {
        alSourcef(source, AL_MAX_DISTANCE, request.falloffMaximum);
        // Written for every kind of play, because the source comes from a pool and may still be
        // listener-relative from an earlier plain sound.
        alSourcei(source, AL_SOURCE_RELATIVE, 0);
        alSource3f(source, AL_POSITION, request.x, request.y, request.z);
        // A sound at a fixed position does not move, so it adds no Doppler shift of its own.
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcef(source, AL_REFERENCE_DISTANCE, request.falloffReference);
        alSourcef(source, AL_ROLLOFF_FACTOR, request.falloffFactor);
        alSourcei(source, AL_SOURCE_DISTANCE_MODEL, Audio_GetALDistanceModel());
    } else if (request.kind == 2 && request.emitter != nullptr) {
        // The emitter's values are copied to the source as they stand now; a later move of the
        // emitter does not reach the source through this function.
        const AudioEmitter* emitter = request.emitter;
        alSourcef(source, AL_MAX_DISTANCE, emitter->falloffMaximum);
        alSourcei(source, AL_SOURCE_RELATIVE, 0);
        alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
        alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
        alSourcef(source, AL_REFERENCE_DISTANCE, emitter->falloffReference);
        alSourcef(source, AL_ROLLOFF_FACTOR, emitter->falloffFactor);
        alSourcei(source, AL_SOURCE_DISTANCE_MODEL, Audio_GetALDistanceModel());
    } else {
        alSourcef(source, AL_MAX_DISTANCE, 100000.0f);
        // Position 0,0,0 relative to the listener keeps a plain sound at the listener wherever the
        // listener goes.
        alSourcei(source, AL_SOURCE_RELATIVE, 1);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    }
}

// Multiplies the voice, sound, emitter and group gains, with 1 for a missing emitter or group. For
// example, voice 0.5, sound 0.8, emitter 0.5 and no group give 0.2. Without a sound there is no
// group to look up either, so just the voice and emitter count.
float Voice_GetEffectiveGain(const AudioVoice* voice)
{
    const SoundData* sound = Audio_GetSound(voice->sound);
    if (sound == nullptr) return voice->gain.value * (voice->emitter != nullptr ? voice->emitter->gain : 1.0f);
    const AudioGroup* group = AudioGroupManager_Find(sound->group);
    const float emitter = voice->emitter != nullptr ? voice->emitter->gain : 1.0f;
    return voice->gain.value * sound->gain.value * emitter * (group != nullptr ? AudioGroup_GetGain(group) : 1.0f);
}

// Built like the gain but with no group factor: voice 1.5 on a sound of 2.0 without an emitter
// plays at 3.0.
float Voice_GetEffectivePitch(const AudioVoice* voice)
{
    const SoundData* sound = Audio_GetSound(voice->sound);
    const float emitter = voice->emitter != nullptr ? voice->emitter->pitch : 1.0f;
    return voice->pitch * (sound != nullptr ? sound->pitch : 1.0f) * emitter;
}

float Voice_GetStartOffset(const AudioVoice* voice)
{
    // Exactly -1 means no offset was asked for and selects the sound's own start position; 0 is a
    // real request for the beginning. The comparison is exact because -1 is stored without
    // rounding.
    if (voice->offset != -1.0f) return voice->offset;
    const SoundData* sound = Audio_GetSound(voice->sound);
    return sound != nullptr ? sound->startPosition : 0.0f;
}

AudioMixBus* Voice_GetBus(const AudioVoice* voice)
{
    // The emitter's bus wins over the main bus. The result is null when there is neither an
    // emitter bus nor a manager.
    if (voice->emitter != nullptr && voice->emitter->bus != nullptr) return voice->emitter->bus;
    AudioBusManager* manager = AudioBus_Manager();
    return manager != nullptr ? manager->MainBus() : nullptr;
}

void Voice_SetLoop(AudioVoice* voice, bool loop)
{
    if (!VoiceUsable(voice)) return;
    voice->loop = loop ? 1 : 0;
    // Streamed voices loop through their stream channel.
    if (voice->streamed == 0)
        alSourcei(Voice_Source(voice), AL_LOOPING, voice->loop);
    else
        COggAudio_SetLoop(voice->slot, loop);
}

void Voice_SetLoopStart(AudioVoice* voice, double seconds)
{
    if (!VoiceUsable(voice)) return;
    // Negative times become 0, then the result is held at the loop end: with an end of 4, asking
    // for 6 gives 4. Each setter clamps against the other's current value, so moving a loop from
    // 1..2 to 5..8 needs the end set first.
    voice->loopStart = std::min(Voice_GetLoopEndOrLength(voice), std::max(seconds, 0.0));
    if (voice->streamed == 0)
        alSourceLoopPointd(Voice_Source(voice), AL_LOOP_POINT_START, voice->loopStart);
    else
        COggAudio_SetLoopStart(voice->slot, voice->loopStart);
}

void Voice_SetLoopEnd(AudioVoice* voice, double seconds)
{
    if (!VoiceUsable(voice)) return;
    // Zero or less gives 0, which stands for no loop end. A positive time is raised to at least
    // the loop start: with a start of 3, asking for 2 gives 3.
    const double lower = seconds <= 0.0 ? 0.0 : voice->loopStart;
    const double length = Audio_GetSoundLength(voice->sound);
    voice->loopEnd = std::max(seconds, lower);
    // A negative length gives no upper bound, so the cap is skipped.
    if (length >= 0.0) voice->loopEnd = std::min(length, voice->loopEnd);
    if (voice->streamed == 0)
        alSourceLoopPointd(Voice_Source(voice), AL_LOOP_POINT_END, voice->loopEnd);
    else
        COggAudio_SetLoopEnd(voice->slot, voice->loopEnd);
}

// The getters read 0 for a stopping voice even though its fields still hold their values.
uint8_t Voice_GetLoop(const AudioVoice* voice) { return VoiceUsable(voice) ? voice->loop : 0; }

double Voice_GetLoopStart(const AudioVoice* voice) { return VoiceUsable(voice) ? voice->loopStart : 0.0; }

double Voice_GetLoopEnd(const AudioVoice* voice) { return VoiceUsable(voice) ? voice->loopEnd : 0.0; }

// The voice must not be null: Voice_GetLoopEnd accepts that, but the fallback then reads the
// voice's sound. An unusable voice has an end of 0 and so gets the length too.
double Voice_GetLoopEndOrLength(const AudioVoice* voice)
{
    const double end = Voice_GetLoopEnd(voice);
    return end > 0.0 ? end : static_cast<double>(Audio_GetSoundLength(voice->sound));
}

void Voice_RemoveGainRamp(AudioVoice* voice) { GainRamps_Forget(voice->gain); }
