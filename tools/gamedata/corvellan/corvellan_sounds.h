// Corvellan's sounds, synthesised in code: four short clicks as 16-bit mono
// RIFF/WAVE images at 44100 Hz.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/gamedata/game_description.h"

namespace corvellan {

// The sample rate of every click.
constexpr int32_t kSoundRate = 44100;

// Sounds 0 to 3: the processor step click, the removal thunk, the placing
// clack and the pick-up click.
std::vector<gamedata::SoundDescription> Sounds();

// The samples of sound `index` (0 to 3), as its WAV image holds them.
std::vector<int16_t> SoundSamples(int32_t index);

}  // namespace corvellan
