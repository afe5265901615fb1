// Voices: setting one up on its pooled source for a play, stopping,
// releasing, pausing and resuming it, and the gain and pitch it plays at.
#pragma once

#include <cstdint>

struct AudioEmitter;
struct AudioVoice;
struct SoundData;
class AudioMixBus;

// The core's resolved play request.
struct VoicePlayParams {
    // 0 plain, 1 at a position, 2 on an emitter.
    uint32_t kind = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f, falloffMaximum = 0.0f, falloffFactor = 1.0f;
    SoundData* sound = nullptr;
    int32_t soundId = -1;
    AudioEmitter* emitter = nullptr;
    int32_t emitterIndex = -1;
    float priority = 0.0f;
    uint8_t loop = 0;
    float gain = 1.0f;
    float offset = -1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
};

// A fresh voice record for the slot.
AudioVoice* Voice_Create(int32_t slot);
// Fills the voice from the request (taking the next voice id) and configures
// its source.
void Voice_Setup(AudioVoice* voice, const VoicePlayParams& request);
void Voice_ConfigureSource(AudioVoice* voice, const VoicePlayParams& request);
// The library source of the voice's slot; 0 without one.
uint32_t Voice_Source(const AudioVoice* voice);

// Immediate: the source stops and the voice is released now. Soft: the
// voice goes silent now and the tick stops it for good two ticks later.
void Audio_StopVoice(AudioVoice* voice, bool immediate);
void Audio_ReleaseVoice(AudioVoice* voice);
void Audio_PauseVoice(AudioVoice* voice);
void Audio_ResumeVoice(AudioVoice* voice);

float Voice_GetEffectiveGain(const AudioVoice* voice);
float Voice_GetEffectivePitch(const AudioVoice* voice);
float Voice_GetStartOffset(const AudioVoice* voice);
AudioMixBus* Voice_GetBus(const AudioVoice* voice);

// Loop operations; nothing for a voice that is not active, is stopping or
// has no slot.
void Voice_SetLoop(AudioVoice* voice, bool loop);
void Voice_SetLoopStart(AudioVoice* voice, double seconds);
void Voice_SetLoopEnd(AudioVoice* voice, double seconds);
uint8_t Voice_GetLoop(const AudioVoice* voice);
double Voice_GetLoopStart(const AudioVoice* voice);
double Voice_GetLoopEnd(const AudioVoice* voice);
// As Voice_GetLoopEnd, but no loop end gives the sound's length.
double Voice_GetLoopEndOrLength(const AudioVoice* voice);
// Takes the voice's gain ramp off the list of active ramps.
void Voice_RemoveGainRamp(AudioVoice* voice);
