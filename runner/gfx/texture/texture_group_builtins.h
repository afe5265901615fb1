// The texture-memory built-ins of the resource group: flushing, asking after
// and prefetching texture pages or whole texture groups, loading and
// unloading dynamic groups, their status and contents, the load manager's
// modes, and the texture debug level.
#pragma once

#include "runner/core/routines.h"

void F_TextureIsReady(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TexturePrefetch(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureFlush(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureDebugMessages(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

void F_TextureGroupGetTextures(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupGetSprites(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupGetFonts(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupGetTilesets(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupGetNames(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupLoad(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupUnload(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupGetStatus(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_TextureGroupSetMode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
