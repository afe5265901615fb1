// The fx_* built-ins: making effect values and reading and writing their
// parameters and single-layer flag.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class CInstance;

void F_FxCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxGetParameterNames(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxGetParameter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxGetParameters(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxGetSingleLayer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxSetParameter(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxSetParameters(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_FxSetSingleLayer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Shared with the layer_*_fx built-ins: a wrong count raises the built-in's
// "() - wrong number of arguments" error and answers false.
bool FxArgs_Count(int32_t argc, int32_t wanted);
