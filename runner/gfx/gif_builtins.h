// The gif_* built-ins: gif_open, gif_add_surface, gif_save and gif_save_buffer.
#pragma once

#include <cstdint>

#include "runner/core/routines.h"

// The registry's tables in runner/bindings name these handlers.
void F_GifAddSurface(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GifSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GifSaveBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_GifOpen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
