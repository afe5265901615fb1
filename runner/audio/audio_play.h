// Playing sounds: the play request of the play built-ins, the choice of a
// voice (a free one, or one stolen from a lower priority), and the
// questions and controls that take a sound or a voice id.
#pragma once

#include <cstdint>

struct AudioVoice;

// The script-side play request.
struct SoundPlayParams {
    // 0 plain, 1 at a position, 2 on an emitter.
    uint32_t kind = 0;
    int32_t sound = -1;
    double priority = 0.0;
    uint8_t loop = 0;
    double gain = 1.0;
    // Seconds; -1 for the sound's own start position.
    double offset = -1.0;
    double pitch = 1.0;
    uint32_t listenerMask = 1;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float falloffReference = 0.0f, falloffMaximum = 0.0f, falloffFactor = 1.0f;
    int32_t emitter = -1;
};

// The voice id, or -1 (with a message) when the sound cannot play.
int32_t Audio_PlaySound(const SoundPlayParams& params);
// A voice record to play the sound on at that priority, or null.
AudioVoice* Audio_GetFreeVoice(int32_t soundId, float priority);

// A sound that exists, or a voice that plays (paused counts as playing).
bool Audio_Exists(int32_t id);
// The voice's sound exists and is streamed or compressed, or its source is
// playing or paused.
bool Voice_IsSounding(const AudioVoice* voice);
bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
// A voice id acts on that voice, a sound id on every voice of the sound
// (stop: those not already stopped by a call).
void Audio_StopSound(int32_t id);
void Audio_PauseSound(int32_t id);
void Audio_ResumeSound(int32_t id);
