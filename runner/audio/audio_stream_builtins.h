// Built-in handlers of streams; the registry's Sound table names them.
#pragma once

#include <cstdint>

class CInstance;
struct RValue;

void F_AudioCreateStream(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_AudioDestroyStream(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
