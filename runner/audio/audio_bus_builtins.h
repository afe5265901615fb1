// Built-ins of buses and effects as game code sees them: bus and effect
// structs, and the bus an emitter plays into.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

class AudioBusStruct;

// The emitter's bus as its struct; null for a missing emitter or no audio.
AudioBusStruct* Audio_EmitterGetBus(int32_t index);

void F_AudioEmitterGetBus(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioEmitterBus(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioBusCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioBusClearEmitters(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioEffectCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioBusGetEmitters(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
