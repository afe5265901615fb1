// Built-in handlers of the audio core; the registry's Sound table names them.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// Writes a 32-bit integer value (not a real) as a built-in's result, for the
// rows whose answer game code sees as an integer.
void AudioBuiltin_SetInt32(RValue& result, int32_t value);

// audio_channel_num(count): the source pool is rebuilt for the new count.
void F_AudioChannelNum(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
