// Ogg Vorbis sounds that decompress on load: the decode of a whole image
// into a 16-bit library buffer.
#pragma once

#include <cstdint>

#include "runner/audio/ogg/ogg_decoder.h"

struct SoundData;

// The sound's compressed image decoded whole into a new library buffer that
// owns its samples (16-bit, mono or stereo); 0 when there is no image or it
// does not decode (with a message).
uint32_t Audio_DecompressOgg(SoundData* sound);
