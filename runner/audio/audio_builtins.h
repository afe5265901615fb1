// Built-in handlers of the audio core; the registry's Sound table names them.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

// audio_channel_num(count): the source pool is rebuilt for the new count.
void F_AudioChannelNum(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
