// Built-in handlers of emitters, the listener and the falloff model; the
// registry's Sound table names them.
#pragma once

#include <cstdint>

// Forward declarations are enough here, since the handlers take these types only by pointer or
// reference.
class CInstance;
struct RValue;

// Gives all handlers one signature. A change to it must be repeated in every definition, or the
// declaration and the definition become different overloads and linking fails.
#define AUDIO_BUILTIN(name) void name(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args)
AUDIO_BUILTIN(F_AudioFalloffSetModel);
AUDIO_BUILTIN(F_AudioEmitterCreate);
AUDIO_BUILTIN(F_AudioEmitterFree);
// Answers false for a missing emitter, where the getters below raise an error.
AUDIO_BUILTIN(F_AudioEmitterExists);
AUDIO_BUILTIN(F_AudioEmitterGetX);
AUDIO_BUILTIN(F_AudioEmitterGetY);
AUDIO_BUILTIN(F_AudioEmitterGetZ);
AUDIO_BUILTIN(F_AudioEmitterPosition);
AUDIO_BUILTIN(F_AudioEmitterGetVx);
AUDIO_BUILTIN(F_AudioEmitterGetVy);
AUDIO_BUILTIN(F_AudioEmitterGetVz);
AUDIO_BUILTIN(F_AudioEmitterVelocity);
AUDIO_BUILTIN(F_AudioEmitterFalloff);
AUDIO_BUILTIN(F_AudioEmitterGetGain);
AUDIO_BUILTIN(F_AudioEmitterGain);
AUDIO_BUILTIN(F_AudioEmitterGetPitch);
AUDIO_BUILTIN(F_AudioEmitterPitch);
AUDIO_BUILTIN(F_AudioEmitterGetListenerMask);
AUDIO_BUILTIN(F_AudioEmitterSetListenerMask);
// These three act on listener 0.
AUDIO_BUILTIN(F_AudioListenerPosition);
AUDIO_BUILTIN(F_AudioListenerVelocity);
AUDIO_BUILTIN(F_AudioListenerOrientation);
// These three take the listener index first, which shifts their other arguments by one.
AUDIO_BUILTIN(F_AudioListenerSetPosition);
AUDIO_BUILTIN(F_AudioListenerSetVelocity);
AUDIO_BUILTIN(F_AudioListenerSetOrientation);
AUDIO_BUILTIN(F_AudioListenerGetData);
AUDIO_BUILTIN(F_AudioGetListenerCount);
AUDIO_BUILTIN(F_AudioGetListenerInfo);
AUDIO_BUILTIN(F_AudioGetListenerMask);
AUDIO_BUILTIN(F_AudioSetListenerMask);
AUDIO_BUILTIN(F_AudioMasterGain);
AUDIO_BUILTIN(F_AudioSetMasterGain);
AUDIO_BUILTIN(F_AudioGetMasterGain);
#undef AUDIO_BUILTIN
