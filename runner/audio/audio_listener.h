// The listener (one, index 0), the master gain, the default listener mask
// given to new emitters and voices, and the global falloff model.
#pragma once

#include <cstdint>

// Index 0 only; other indexes change nothing.
void Audio_ListenerSetPosition(int32_t index, float x, float y, float z);
void Audio_ListenerSetVelocity(int32_t index, float x, float y, float z);
void Audio_ListenerSetOrientation(int32_t index, float atX, float atY, float atZ, float upX, float upY, float upZ);
// Position, velocity, look and up of listener 0; false for another index
// (or no listener).
bool Audio_ListenerGetData(int32_t index, float out[12]);
// Gain at least 0, given to the library's listener.
void Audio_SetMasterGain(int32_t index, float gain);
// 0 for an index other than 0.
float Audio_GetMasterGain(int32_t index);
int32_t Audio_GetListenerCount();
// "default" and mask 1 << index; null for an index outside 0 .. count - 1.
const char* Audio_GetListenerName(int32_t index);

uint32_t Audio_GetDefaultListenerMask();
void Audio_SetDefaultListenerMask(uint32_t mask);

// Models 0 to 8 set the library's distance model; any model is kept.
void Audio_SetFalloffModel(int32_t model);
// The library's model for the current falloff model; -1 (with a message)
// for an unknown one.
int32_t Audio_GetALDistanceModel();
// Back to mask 1 and model 0 (audio reset).
void Audio_ResetListenerGlobals();
