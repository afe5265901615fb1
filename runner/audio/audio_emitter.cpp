/*
 * Keeps the table of emitter records behind the numbers scripts use and carries each record's
 * settings to the OpenAL sources of its voices. A setter stores the value in the record first,
 * then writes it to the voices that are live at that moment. Positions and velocities take another
 * path: they are only stored in the record, and Audio_UpdateEmitters copies them to the sources.
 * That update also clears ended voices out of each list, leaving null entries that
 * Emitter_AddVoice fills again.
 */
#include "runner/audio/audio_emitter.h"

#include <algorithm>

#include "runner/audio/audio_listener.h"
#include "runner/audio/audio_play.h"
#include "runner/audio/audio_tables.h"
#include "runner/audio/audio_voice.h"
#include "runner/audio/bus/audio_mix_bus.h"
#include "runner/audio/lib/al.h"
#include "runner/core/console.h"

namespace {

// An emitter's number is its position here, so a record can't be erased alone without renumbering
// those after it. The records are allocated one by one, so pointers to them stay valid when the
// vector grows.
std::vector<AudioEmitter*> s_emitters;

// Active, not stopping and on a slot.
bool EmitterVoiceLive(const AudioVoice* voice)
{
    // The null test must come first, because voice lists hold null entries between uses.
    return voice != nullptr && voice->active != 0 && voice->stopping == 0 && voice->slot >= 0;
}

// Without a bus manager nothing happens, and the emitter keeps the bus pointer it has.
void ToMainBus(AudioEmitter* emitter)
{
    if (AudioBusManager* manager = AudioBus_Manager()) manager->ResetEmitter(emitter);
}

}  // namespace

// Takes the lowest inactive record before growing the table: with records 0, 1 and 2 where only 1
// is inactive it returns 1, and with all three active it returns 3.
int32_t Audio_EmitterCreate()
{
    int32_t index = 0;
    for (; index < static_cast<int32_t>(s_emitters.size()); ++index)
        if (s_emitters[static_cast<size_t>(index)]->active == 0) break;
    if (index == static_cast<int32_t>(s_emitters.size())) s_emitters.push_back(new AudioEmitter);
    AudioEmitter* emitter = s_emitters[static_cast<size_t>(index)];
    // Voices of the freed emitter may still be fading out: they leave it now,
    // so that none points at the record once it is another emitter.
    for (AudioVoice* voice : emitter->voices)
        if (voice != nullptr && voice->emitter == emitter) voice->emitter = nullptr;
    // The reset below would clear the bus, so it is carried over: ResetEmitter then sees the bus
    // the record was really on.
    AudioMixBus* bus = emitter->bus;
    *emitter = AudioEmitter{};
    emitter->bus = bus;
    emitter->listenerMask = Audio_GetDefaultListenerMask();
    ToMainBus(emitter);
    emitter->active = 1;
    return index;
}

// A second free of the same index returns false, since the lookup rejects inactive records. The
// voice list is left filled; the next create that reuses the record clears it.
bool Audio_EmitterFree(int32_t index)
{
    AudioEmitter* emitter = Audio_GetEmitter(index);
    if (emitter == nullptr) return false;
    for (AudioVoice* voice : emitter->voices)
        if (EmitterVoiceLive(voice)) Audio_StopSound(voice->id);
    ToMainBus(emitter);
    emitter->active = 0;
    return true;
}

AudioEmitter* Audio_GetEmitter(int32_t index)
{
    // Tested ahead of the range check so that -1 yields null without the console warning.
    if (index == -1) return nullptr;
    if (index < 0 || index >= static_cast<int32_t>(s_emitters.size())) {
        g_DebugConsole->Output("Warning: Invalid audio emitter index (%d)\n", index);
        return nullptr;
    }
    AudioEmitter* emitter = s_emitters[static_cast<size_t>(index)];
    return emitter->active != 0 ? emitter : nullptr;
}

// The three values are stored as given, without the lower limit that gain and pitch have.
void AudioEmitter_SetFalloff(AudioEmitter* emitter, float reference, float maximum, float factor)
{
    emitter->falloffReference = reference;
    emitter->falloffMaximum = maximum;
    emitter->falloffFactor = factor;
    for (AudioVoice* voice : emitter->voices) {
        if (!EmitterVoiceLive(voice)) continue;
        const uint32_t source = Voice_Source(voice);
        alSourcef(source, AL_REFERENCE_DISTANCE, reference);
        alSourcef(source, AL_MAX_DISTANCE, maximum);
        alSourcef(source, AL_ROLLOFF_FACTOR, factor);
    }
}

// A gain of -0.5 is stored as 0. The source receives the voice's effective gain, not the bare
// emitter value, so the field is stored before that is computed.
void AudioEmitter_SetGain(AudioEmitter* emitter, float gain)
{
    emitter->gain = std::max(gain, 0.0f);
    for (AudioVoice* voice : emitter->voices)
        if (EmitterVoiceLive(voice)) alSourcef(Voice_Source(voice), AL_GAIN, Voice_GetEffectiveGain(voice));
}

void AudioEmitter_SetPitch(AudioEmitter* emitter, float pitch)
{
    emitter->pitch = std::max(pitch, 0.0f);
    for (AudioVoice* voice : emitter->voices)
        if (EmitterVoiceLive(voice)) alSourcef(Voice_Source(voice), AL_PITCH, Voice_GetEffectivePitch(voice));
}

void AudioEmitter_SetListenerMask(AudioEmitter* emitter, uint32_t mask)
{
    emitter->listenerMask = mask;
    for (AudioVoice* voice : emitter->voices) {
        if (!EmitterVoiceLive(voice)) continue;
        voice->listenerMask = mask;
        alSourceListenerMask(Voice_Source(voice), mask);
    }
}

// The voice test is looser than in the other setters: a voice that is stopping but still holds a
// slot is re-routed too.
void AudioEmitter_SetBus(AudioEmitter* emitter, AudioMixBus* bus)
{
    if (emitter == nullptr) return;
    emitter->bus = bus;
    for (AudioVoice* voice : emitter->voices)
        if (voice != nullptr && voice->slot >= 0) alSourceBus(Voice_Source(voice), bus);
}

// Fills the first null or inactive entry, so a list of A, null, B becomes A, C, B. It does not set
// the voice's emitter pointer.
void Emitter_AddVoice(AudioEmitter* emitter, AudioVoice* voice)
{
    for (AudioVoice*& entry : emitter->voices) {
        if (entry == nullptr || entry->active == 0) {
            entry = voice;
            return;
        }
    }
    emitter->voices.push_back(voice);
}

// The entry is nulled, not erased, so the other entries keep their places. A voice not in the list
// is left untouched.
void Emitter_RemoveVoice(AudioEmitter* emitter, AudioVoice* voice)
{
    for (AudioVoice*& entry : emitter->voices) {
        if (entry != voice) continue;
        entry = nullptr;
        voice->emitter = nullptr;
        return;
    }
}

void Audio_UpdateEmitters()
{
    for (size_t index = 0; index < s_emitters.size(); ++index) {
        AudioEmitter* emitter = s_emitters[index];
        if (emitter->active == 0) continue;
        // Taken by reference so that the entry itself can be nulled; the list never changes length
        // during the walk.
        for (AudioVoice*& voice : emitter->voices) {
            if (voice == nullptr) continue;
            if (voice->active != 0 && Voice_IsSounding(voice)) {
                const uint32_t source = Voice_Source(voice);
                alSource3f(source, AL_POSITION, emitter->x, emitter->y, emitter->z);
                alSource3f(source, AL_VELOCITY, emitter->vx, emitter->vy, emitter->vz);
                // alGetError returns and clears the stored error, so one check covers both calls
                // above.
                if (alGetError() != AL_NO_ERROR)
                    g_DebugConsole->Output("Error updating audio emitter %d\n", static_cast<int32_t>(index));
                continue;
            }
            // The voice ended: it leaves the emitter, and its slot is free.
            voice->active = 0;
            voice->stopping = 0;
            voice->stopped = 0;
            voice->emitter = nullptr;
            voice = nullptr;
        }
    }
}

// Either output may be null. Five records with two inactive give 3, 4 and 5; an empty table gives
// 0, -1 and 0.
int32_t Audio_EmitterStats(int32_t* highestIndex, int32_t* tableSize)
{
    int32_t active = 0;
    for (const AudioEmitter* emitter : s_emitters) active += emitter->active != 0 ? 1 : 0;
    if (highestIndex != nullptr) *highestIndex = static_cast<int32_t>(s_emitters.size()) - 1;
    if (tableSize != nullptr) *tableSize = static_cast<int32_t>(s_emitters.size());
    return active;
}

void Audio_FreeEmitters()
{
    for (AudioEmitter* emitter : s_emitters) delete emitter;
    s_emitters.clear();
}

void Audio_EmittersOnBus(const AudioMixBus* bus, const AudioMixBus* mainBus, std::vector<int32_t>* indexes)
{
    for (size_t i = 0; i < s_emitters.size(); ++i) {
        const AudioEmitter* emitter = s_emitters[i];
        const AudioMixBus* on = emitter->bus != nullptr ? emitter->bus : mainBus;
        if (on == bus) indexes->push_back(static_cast<int32_t>(i));
    }
}
