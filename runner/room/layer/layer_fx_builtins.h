// The layer_*_fx built-ins: effects set on, read from, cleared from and
// switched on and off for the layers of the layer functions' target room.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CInstance;

void F_LayerSetFx(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerGetFx(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerClearFx(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerEnableFx(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_LayerFxIsEnabled(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
