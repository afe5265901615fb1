// Replaced by W2.15's sound assets: until then there is no sound.
#include "runner/audio/sound_table.h"

const char* Sound_GetName(int32_t /*index*/) { return nullptr; }
