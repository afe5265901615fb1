// One playable sound of any kind (asset, buffer sound, play queue, stream):
// the fields the audio core reads. Loading sound assets fills in the rest of
// the record.
#pragma once

#include <cstdint>

#include "runner/audio/gain_ramp.h"

struct SoundData {
    int32_t group = 0;
    // The library buffer, -1 for none.
    int32_t buffer = -1;
    GainRamp gain;
    // A stream deleted while a channel may still play it.
    uint8_t destroyed = 0;
    // Plays through the stream channels rather than a library buffer.
    uint8_t streamed = 0;
};

// Releases the record's library buffer (when the library still knows it)
// and its ramp entries, then the record.
void SoundData_Destroy(SoundData* sound);
