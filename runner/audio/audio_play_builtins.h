// Built-in handlers that play sounds and control what plays; the registry's
// Sound table names them.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

#define AUDIO_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
AUDIO_BUILTIN(F_AudioPlaySound);
AUDIO_BUILTIN(F_AudioPlaySoundOn);
AUDIO_BUILTIN(F_AudioPlaySoundAt);
AUDIO_BUILTIN(F_AudioPlaySoundExt);
AUDIO_BUILTIN(F_AudioStopSound);
AUDIO_BUILTIN(F_AudioPauseSound);
AUDIO_BUILTIN(F_AudioResumeSound);
AUDIO_BUILTIN(F_AudioIsPlaying);
AUDIO_BUILTIN(F_AudioIsPaused);
#undef AUDIO_BUILTIN
