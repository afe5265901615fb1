// What game code changes and asks of a sound or a voice while it plays: gain,
// pitch, track position, loop points, listener mask, and the questions about
// a sound asset. A voice id acts on that voice; a sound id on the sound's own
// values (and, for gain and pitch, on its voices as well).
#pragma once

#include <cstdint>

void Audio_PauseAll();
void Audio_ResumeAll();

// Gain at least 0; milliseconds other than 0 ramp to it.
void Audio_SetGain(int32_t id, float gain, int32_t milliseconds);
// The own gain (not the effective one); 0 when missing.
float Audio_GetGain(int32_t id);
// Pitch clamped to 0.0039 .. 256.
void Audio_SetPitch(int32_t id, float pitch);
// The own pitch; 1 when missing.
float Audio_GetPitch(int32_t id);
// Voices only; a sound (or a missing voice) answers 1.
void Audio_SetListenerMask(int32_t id, uint32_t mask);
uint32_t Audio_GetListenerMask(int32_t id);
// Seconds, at least 0. On a voice it seeks; on a sound it sets where later
// voices start, when it lies within the sound.
void Audio_SetTrackPosition(int32_t id, float seconds);
float Audio_GetTrackPosition(int32_t id);
void Audio_SetLoop(int32_t id, bool loop);
bool Audio_GetLoop(int32_t id);
void Audio_SetLoopStart(int32_t id, double seconds);
void Audio_SetLoopEnd(int32_t id, double seconds);
double Audio_GetLoopStart(int32_t id);
double Audio_GetLoopEnd(int32_t id);

// 1 streamed, 0 not, -1 missing.
int32_t Audio_GetSoundType(int32_t id);
// The group of a sound (a voice stands for its sound, here and in the type);
// -1 when missing.
int32_t Audio_GetSoundGroup(int32_t id);
// The asset's name (a voice stands for its sound); null for buffer sounds,
// queues, streams and missing ids.
const char* Audio_GetSoundName(int32_t id);
