// The tileset_* built-ins.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The registry's tables in runner/bindings name these handlers.
void F_TilesetGetTexture(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TilesetGetUvs(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TilesetGetName(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TilesetGetInfo(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
