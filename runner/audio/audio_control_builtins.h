// Built-in handlers that control and ask about sounds and voices, and the
// audio system's own questions; the registry's Sound table names them.
#pragma once

#include <cstdint>

// Forward declarations are enough here, because the handlers take both types only by pointer or
// reference. Code that includes this header is spared the object and value headers.
class CInstance;
struct RValue;

// Spells the one signature that lets a table hold these handlers as plain function pointers. The
// definitions write it out by hand, so a change here must be made there as well. The macro is
// undefined after the list to keep its name out of including files.
#define AUDIO_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
AUDIO_BUILTIN(F_AudioPauseAll);
AUDIO_BUILTIN(F_AudioResumeAll);
AUDIO_BUILTIN(F_AudioStopAll);
AUDIO_BUILTIN(F_AudioExists);
AUDIO_BUILTIN(F_AudioSoundIsPlayable);
AUDIO_BUILTIN(F_AudioGetType);
AUDIO_BUILTIN(F_AudioGetName);
AUDIO_BUILTIN(F_AudioSoundLength);
AUDIO_BUILTIN(F_AudioSoundGetAudioGroup);
AUDIO_BUILTIN(F_AudioSoundGain);
AUDIO_BUILTIN(F_AudioSoundGetGain);
AUDIO_BUILTIN(F_AudioSoundPitch);
AUDIO_BUILTIN(F_AudioSoundGetPitch);
AUDIO_BUILTIN(F_AudioSoundSetTrackPosition);
AUDIO_BUILTIN(F_AudioSoundGetTrackPosition);
AUDIO_BUILTIN(F_AudioSoundLoop);
AUDIO_BUILTIN(F_AudioSoundGetLoop);
AUDIO_BUILTIN(F_AudioSoundLoopStart);
AUDIO_BUILTIN(F_AudioSoundGetLoopStart);
AUDIO_BUILTIN(F_AudioSoundLoopEnd);
AUDIO_BUILTIN(F_AudioSoundGetLoopEnd);
AUDIO_BUILTIN(F_AudioSoundSetListenerMask);
AUDIO_BUILTIN(F_AudioSoundGetListenerMask);
AUDIO_BUILTIN(F_AudioSystem);
AUDIO_BUILTIN(F_AudioSystemIsAvailable);
AUDIO_BUILTIN(F_AudioSystemIsInitialised);
AUDIO_BUILTIN(F_LinToDb);
AUDIO_BUILTIN(F_DbToLin);
AUDIO_BUILTIN(F_AudioDebug);
// From here on the handlers only print a notice and answer undefined or false.
AUDIO_BUILTIN(F_AudioPlayMusic);
AUDIO_BUILTIN(F_AudioStopMusic);
AUDIO_BUILTIN(F_AudioPauseMusic);
AUDIO_BUILTIN(F_AudioResumeMusic);
AUDIO_BUILTIN(F_AudioMusicIsPlaying);
AUDIO_BUILTIN(F_AudioMusicGain);
#undef AUDIO_BUILTIN
