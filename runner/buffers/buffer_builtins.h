// The buffer built-ins that are built: the table, typed access, positions
// and sizes, and copies out of vertex buffers. Their rows are in
// runner/bindings/builtins_buffers.cpp.
#pragma once

#include "runner/core/routines.h"

void F_BufferCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferWrite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferRead(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferPoke(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferPeek(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferSeek(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferExists(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferGetType(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferGetAlignment(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferGetSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferTell(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferResize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferSizeof(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferGetAddress(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferSetUsedSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCreateFromVertexBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCopyFromVertexBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
