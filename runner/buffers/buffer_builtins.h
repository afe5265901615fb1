// The buffer built-ins: the table, typed access, positions and sizes,
// copies out of vertex buffers and the whole-range operations. Their rows are in
// runner/bindings/builtins_buffers.cpp.
#pragma once

#include "runner/core/routines.h"

// Declares the script-callable buffer functions, which share one signature: the outcome goes into
// `result`, `self` and `other` are the calling instances, and `args` holds `argc` values. A buffer
// travels through scripts as a reference, so BufferArg_Index or BufferArg_Find turns an argument
// back into a table index or an IBuffer, and BufferResult_Ref hands a new one out. The first group
// deals with single buffers, values and positions, the second with whole ranges of bytes.
void F_BufferCreate(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The table refuses a deletion while asyncUsers is above zero: Buffer_Delete then returns that
// count and the buffer stays in its slot, so a delete request does not always end the buffer.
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
// An address into a buffer's block is good only while that block lives. Native readers that keep
// one for longer take a hold with Buffer_HoldData and end it with Buffer_ReleaseData.
void F_BufferGetAddress(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferSetUsedSize(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Vertex data reaches the buffer layer through g_BufferHooks.vertexBuffer, so this layer needs no
// graphics headers; while the hook is empty, no vertex buffer exists here.
void F_BufferCreateFromVertexBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCreateFromVertexBufferExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCopyFromVertexBuffer(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

// Whole-range operations (buffer_transform_builtins.cpp).
void F_BufferSave(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferSaveExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferLoad(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferLoadExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferLoadPartial(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCopy(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCopyStride(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferFill(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferMd5(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferSha1(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCrc32(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferBase64Encode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferBase64Decode(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferBase64DecodeExt(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Surface pixels pass through the g_BufferHooks surface functions as tightly packed rows of width
// * height * bytesPerPixel bytes, with no padding between rows.
void F_BufferGetSurface(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferSetSurface(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferCompress(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_BufferDecompress(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
