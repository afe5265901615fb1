// The sound table as the runner's asset lookups see it: names of the sound
// assets, and the ids of every sound-like record (sound assets, buffer
// sounds, play queues and streams).
#pragma once

#include <cstdint>
#include <vector>

// The name of the sound with that index, null when there is none.
const char* Sound_GetName(int32_t index);
// Records present in the four tables.
int32_t Audio_CountSounds();
// Their ids in table order: sounds, then buffer sounds (100000 + index),
// play queues (200000 + index) and streams (300000 + index).
void Audio_ListSoundIds(std::vector<int32_t>* ids);
