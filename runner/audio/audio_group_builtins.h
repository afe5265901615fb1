// Built-in handlers of the audio groups; the registry's Sound table names
// them.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

#define AUDIO_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
AUDIO_BUILTIN(F_AudioGroupLoad);
AUDIO_BUILTIN(F_AudioGroupUnload);
AUDIO_BUILTIN(F_AudioGroupIsLoaded);
AUDIO_BUILTIN(F_AudioGroupLoadProgress);
AUDIO_BUILTIN(F_AudioGroupName);
AUDIO_BUILTIN(F_AudioGroupStopAll);
AUDIO_BUILTIN(F_AudioGroupSetGain);
AUDIO_BUILTIN(F_AudioGroupGetGain);
AUDIO_BUILTIN(F_AudioGroupGetAssets);
#undef AUDIO_BUILTIN
