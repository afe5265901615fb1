// The built-ins over the whole-range operations (buffer_transforms.cpp).
#include <algorithm>
#include <cstdint>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_builtins.h"
#include "runner/buffers/buffer_builtins_internal.h"
#include "runner/buffers/buffer_hooks.h"
#include "runner/buffers/buffer_internal.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/script/argument_getters.h"

namespace {

// A new buffer in the table for a block the caller made; -1 when none.
int32_t StoreNew(IBuffer* buffer)
{
    const int32_t slot = Buffer_AllocSlot();
    // The buffer belongs to this function from the call on: when the table has no slot it is
    // deleted here, so a caller that gets -1 has nothing to clean up and must not touch its
    // pointer again.
    if (slot < 0) {
        delete buffer;
        return -1;
    }
    Buffer_Store(slot, buffer);
    return slot;
}

// The result of compress and decompress: a new buffer of the source's type
// and alignment over the block.
void BlockResult(RValue& result, IBuffer* source, uint8_t* block, int32_t size)
{
    // A null block leaves the result as the caller set it, which is -1 for both compress and
    // decompress.
    if (block == nullptr) return;
    if (size <= 0) {
        MM_Free(block);
        return;
    }
    // The byte-only type copies the block into its own memory, so the block still has to be freed
    // here. For the other types the new buffer takes the block over and frees it when it is
    // destroyed.
    const bool fast = source->Type() == BUFFER_FAST;
    const int32_t created = Buffer_CreateFromMemory(block, size, !fast, source->Type(), source->Alignment());
    if (fast || created < 0) MM_Free(block);
    if (created >= 0) BufferResult_Ref(result, created);
}

// The buffer a compress or decompress names, the reference getter's range
// check done; the caller reports an empty slot in its own words.
IBuffer* RangeCheckedBuffer(const RValue* args) { return Buffer_Get(BufferArg_Index(args, 0)); }

// A negative offset counted back from the end (modulo the size).
int64_t FromEnd(int64_t offset, int64_t size) { return offset < 0 && size > 0 ? Buffer_Modulo(offset, size) : offset; }

bool SurfaceExists(int32_t surface)
{
    // Without the hook no surface counts as existing. The error is shown here, so callers only
    // have to return on false.
    if (g_BufferHooks.surfaceExists != nullptr && g_BufferHooks.surfaceExists(surface)) return true;
    Error_Show("surface does not exist %d", surface);
    return false;
}

}  // namespace

void F_BufferSave(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0);
    // Offset 0 with size -1 means everything up to the used size. Whether the file was written is
    // not passed on: the result stays 0.
    if (IBuffer* buffer = BufferArg_Find(args, 0)) buffer->Save(Arg_GetString(args, 1), 0, -1);
}

void F_BufferSaveExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    if (IBuffer* buffer = BufferArg_Find(args, 0))
        buffer->Save(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3));
}

void F_BufferLoad(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    const char* name = Arg_GetString(args, 0);
    auto* buffer = new Buffer_Standard();
    // Loading comes before a slot is reserved, so a null name, a web address or a missing file
    // leaves the table untouched and only the buffer has to be deleted.
    if (!buffer->Load(name, 0, -1, 0)) {
        delete buffer;
        g_DebugConsole->Output("ERROR!!! :: Failed to open file: %s for buffer_load()\n", name != nullptr ? name : "");
        return;
    }
    const int32_t slot = StoreNew(buffer);
    if (slot >= 0) BufferResult_Ref(result, slot);
}

void F_BufferLoadExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    // Reads the file from its start to its end and places it at the offset in argument 2. A failed
    // load is silent, as the return value is dropped.
    if (IBuffer* buffer = BufferArg_Find(args, 0)) buffer->Load(Arg_GetString(args, 1), 0, -1, Arg_GetInt32(args, 2));
}

void F_BufferLoadPartial(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    // Arguments 2 and 3 pick the part of the file, argument 4 the place in the buffer.
    if (IBuffer* buffer = BufferArg_Find(args, 0))
        buffer->Load(Arg_GetString(args, 1), Arg_GetInt32(args, 2), Arg_GetInt32(args, 3), Arg_GetInt32(args, 4));
}

void F_BufferCopy(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0);
    const int32_t from = BufferArg_Index(args, 0);
    IBuffer* source = Buffer_Get(from);
    if (source == nullptr) {
        Error_Show("Illegal Source Buffer Index %d", from);
        return;
    }
    const int32_t to = BufferArg_Index(args, 3);
    IBuffer* destination = Buffer_Get(to);
    if (destination == nullptr) {
        Error_Show("Illegal Destination Buffer Index %d", to);
        return;
    }
    // Copy hands the source's raw data pointer to a destination that may be told to grow, so one
    // buffer in both roles would be read from while its own memory is being changed.
    if (source == destination) {
        Error_Show("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), destination, Arg_GetInt32(args, 4));
}

void F_BufferCopyStride(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0);
    const int32_t from = Arg_GetInt32(args, 0);
    IBuffer* source = Buffer_Get(from);
    if (source == nullptr) {
        Error_Show("Illegal Source Buffer Index %d", from);
        return;
    }
    // Held in 64 bits because the offsets below multiply a block number by a stride: two 32-bit
    // factors can pass the 32-bit range long before the bounds checks see the product.
    const int64_t size = Arg_GetInt32(args, 2);
    const int64_t sourceStride = Arg_GetInt32(args, 3);
    const int64_t count = Arg_GetInt32(args, 4);
    if (size < 0) {
        Error_Show("Size cannot be a negative number");
        return;
    }
    if (count < 0) {
        Error_Show("Count cannot be a negative number");
        return;
    }
    const int32_t to = Arg_GetInt32(args, 5);
    IBuffer* destination = Buffer_Get(to);
    if (destination == nullptr) {
        Error_Show("Illegal Destination Buffer Index %d", to);
        return;
    }
    if (source == destination) {
        Error_Show("Source and Destination buffers can't be the same");
        return;
    }
    // Has to come before the growth below, which would otherwise resize a growing destination for
    // a copy of no bytes.
    if (size == 0 || count == 0) return;
    const int64_t destinationStride = Arg_GetInt32(args, 7);
    // An offset of -4 in a 100-byte buffer becomes 96. An offset past the end is left alone here
    // and meets the bounds checks in the loop.
    const int64_t sourceOffset = FromEnd(Arg_GetInt32(args, 1), source->Size());
    const int64_t destinationOffset = FromEnd(Arg_GetInt32(args, 6), destination->Size());
    if (destination->Type() == BUFFER_GROW) {
        // The end of the furthest block. At offset 10, size 4 and 3 blocks, a stride of 8 gives 10
        // + 16 + 4 = 30. With a stride of -8 the first block is the furthest, hence the max: 10 +
        // 4 = 14.
        const int64_t last = std::max(destinationOffset, destinationOffset + (count - 1) * destinationStride) + size;
        // When the growth fails or would pass the 32-bit size, nothing is copied at all.
        if (last > destination->Size() && (last > INT32_MAX || !destination->Resize(static_cast<int32_t>(last))))
            return;
    }
    // Read after the resize, since the loop must check against the grown size.
    const int64_t sourceSize = source->Size();
    const int64_t destinationSize = destination->Size();
    const bool sourceWraps = source->Type() == BUFFER_WRAP;
    const bool destinationWraps = destination->Type() == BUFFER_WRAP;
    if (source->Data() == nullptr || destination->Data() == nullptr) return;
    for (int64_t i = 0; i < count; ++i) {
        // Goes byte by byte because either side may wrap in the middle of a block, at a different
        // byte from the other.
        for (int64_t j = 0; j < size; ++j) {
            int64_t s = sourceOffset + i * sourceStride + j;
            int64_t d = destinationOffset + i * destinationStride + j;
            if (s < 0 || s >= sourceSize) {
                // The first byte outside a buffer that does not wrap ends the whole copy, not just
                // this block; what was copied before stays. With a 10-byte source and 4-byte
                // blocks at stride 4, the third block delivers bytes 8 and 9 and then stops.
                if (!sourceWraps) return;
                s = Buffer_Modulo(s, sourceSize);
            }
            if (d < 0 || d >= destinationSize) {
                if (!destinationWraps) return;
                d = Buffer_Modulo(d, destinationSize);
            }
            destination->Data()[d] = source->Data()[s];
            destination->RaiseUsedSize(d + 1);
        }
    }
}

void F_BufferFill(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    // Game code gives offset, type, value, size, while Fill wants the size second. Stride 0 makes
    // the elements follow the buffer's alignment, and the gaps between them are cleared.
    if (IBuffer* buffer = BufferArg_Find(args, 0))
        buffer->Fill(Arg_GetInt32(args, 1), Arg_GetInt32(args, 4), Arg_GetInt32(args, 2), &args[3], 0, true);
}

void F_BufferMd5(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    // A buffer of size 0 leaves the result undefined, since MD5 returns before writing it.
    if (IBuffer* buffer = BufferArg_Find(args, 0)) buffer->MD5(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferSha1(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    // Unlike the MD5 call, a buffer of size 0 still gets a string: the digest of no bytes.
    if (IBuffer* buffer = BufferArg_Find(args, 0)) buffer->SHA1(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferCrc32(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    if (IBuffer* buffer = BufferArg_Find(args, 0)) buffer->CRC32(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferBase64Encode(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    if (IBuffer* buffer = BufferArg_Find(args, 0))
        buffer->Base64Encode(&result, Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferBase64Decode(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    auto* buffer = new Buffer_Standard();
    // Base64Decode returns true once the text decodes to something, whatever was stored, so the
    // used size is checked as well. A failure leaves the result at -1 and takes no slot.
    if (!buffer->Base64Decode(Arg_GetString(args, 0), 0, -1) || buffer->UsedSize() < 1) {
        delete buffer;
        return;
    }
    const int32_t slot = StoreNew(buffer);
    if (slot >= 0) BufferResult_Ref(result, slot);
}

void F_BufferBase64DecodeExt(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    // Argument 2 is where the decoded bytes go in the buffer, not a position in the text.
    if (IBuffer* buffer = BufferArg_Find(args, 0))
        buffer->Base64Decode(Arg_GetString(args, 1), Arg_GetInt32(args, 2), -1);
}

void F_BufferGetSurface(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    IBuffer* buffer = BufferArg_Find(args, 0);
    const int32_t surface = Arg_GetInt32(args, 1);
    // The missing buffer is tested first, so no surface error is shown on top of it.
    if (buffer == nullptr || !SurfaceExists(surface)) return;
    // GetSurface writes at the buffer's current position, so the offset has to be applied by a
    // seek. The position stays moved afterwards.
    buffer->Seek(0, Arg_GetInt32(args, 2));
    buffer->GetSurface(surface);
}

void F_BufferSetSurface(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitUndefined(&result);
    IBuffer* buffer = BufferArg_Find(args, 0);
    const int32_t surface = Arg_GetInt32(args, 1);
    if (buffer == nullptr || !SurfaceExists(surface)) return;
    // SetSurface answers with the bytes needed when the buffer is too small, but that is dropped:
    // game code sees undefined either way.
    buffer->SetSurface(surface, Arg_GetInt32(args, 2));
}

void F_BufferCompress(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    IBuffer* buffer = RangeCheckedBuffer(args);
    if (buffer == nullptr) {
        Error_Show("Error in buffer_compress(): Illegal Buffer Index");
        return;
    }
    int32_t size = 0;
    // Null when the range is empty or zlib fails, which leaves the result at -1. The size starts
    // at 0 because Compress does not set it on those paths.
    uint8_t* block = buffer->Compress(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &size);
    BlockResult(result, buffer, block, size);
}

void F_BufferDecompress(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    IBuffer* buffer = RangeCheckedBuffer(args);
    if (buffer == nullptr) {
        Error_Show("Error in buffer_decompress(): Illegal Buffer Index");
        return;
    }
    int32_t size = 0;
    // Takes no range: the stream must begin at the buffer's first byte, and the input ends at the
    // used size.
    uint8_t* block = buffer->Decompress(&size);
    BlockResult(result, buffer, block, size);
}
