// The buffer built-ins over the table and the typed operations.
#include "runner/buffers/buffer_builtins.h"

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_builtins_internal.h"
#include "runner/buffers/buffer_table.h"
#include "runner/core/error/error.h"
#include "runner/core/mutex.h"
#include "runner/core/value/conversions.h"
#include "runner/script/argument_getters.h"

// Turns script arguments into calls on buffer objects. A function here finds the buffer named by
// its first argument, reads the remaining arguments, calls the matching IBuffer method and puts
// the outcome in the result; creation, deletion and the size of a data type take other routes.
// Lookups come in three strengths: BufferArg_Find reports a missing buffer, FindWithoutMessage
// adds no message of its own for an empty slot, and FindQuietly bypasses the reference getter.
// Results are mostly set to a default first, so an early return still leaves a defined value.
int32_t BufferArg_Index(const RValue* args, int32_t index)
{
    return Arg_GetRefInRange(args, index, REFTYPE_BUFFER, Buffer_Count());
}

IBuffer* BufferArg_Find(const RValue* args, int32_t index)
{
    const int32_t buffer = BufferArg_Index(args, index);
    IBuffer* found = Buffer_Get(buffer);
    // Callers get null after the message and must still test for it, as the functions below do.
    if (found == nullptr) Error_Show("Illegal Buffer Index %d", buffer);
    return found;
}

void BufferResult_Ref(RValue& result, int32_t buffer) { RValue_InitRefTyped(&result, REFTYPE_BUFFER, buffer); }

namespace {

// The kinds the type and alignment getters hand to the reference getter;
// any other value names no buffer, without a word.
bool CanNameBuffer(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_REF:
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_STRING: return true;
    default: return false;
    }
}

// The buffer of a getter that leaves its result as it was for an empty
// slot: the reference getter still reports an index outside the table.
IBuffer* FindWithoutMessage(const RValue* args)
{
    if (!CanNameBuffer(&args[0])) return nullptr;
    return Buffer_Get(BufferArg_Index(args, 0));
}

// buffer_exists reads its argument itself, so the reference getter has no
// word to say about it.
IBuffer* FindQuietly(const RValue* args)
{
    const RValue* value = &args[0];
    int32_t buffer = -1;
    switch (RValue_Kind(value)) {
    case VALUE_REF:
        // A reference to some other kind of resource is not a buffer, even if its index matches
        // one.
        if (RValue_RefType(value) != REFTYPE_BUFFER) return nullptr;
        buffer = RValue_RefIndex(value);
        break;
    case VALUE_REAL:
    case VALUE_BOOL: buffer = Real_TruncateToInt32(value->real); break;
    case VALUE_INT32: buffer = value->v32; break;
    case VALUE_INT64: buffer = static_cast<int32_t>(value->v64); break;
    case VALUE_STRING:
        if (!String_ToInt32(RValue_GetStringOrEmpty(value), &buffer)) return nullptr;
        break;
    default: return nullptr;
    }
    return Buffer_Get(buffer);
}

}  // namespace

void F_BufferCreate(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    // Set before any check, so each refusal below returns -1 without setting it again.
    RValue_InitReal(&result, -1);
    const int32_t size = Arg_GetInt32(args, 0);
    const int32_t type = Arg_GetInt32(args, 1);
    const int32_t alignment = Arg_GetInt32(args, 2);
    if (size < 0) {
        Error_Show("buffer_create: Illegal size %d", size);
        return;
    }
    // Accepts 1 to 1024, powers of two or not; IBuffer's constructor rounds up, so 12 becomes 16.
    if (alignment < 1 || alignment > BUFFER_MAX_ALIGNMENT) {
        Error_Show("buffer_create: Illegal alignment size %d", alignment);
        return;
    }
    if (type < BUFFER_FIXED || type > BUFFER_VBUFFER) {
        Buffer_Create(size, type, alignment);  // reports the unknown type
        return;
    }
    // A buffer that cannot be allocated leaves the result at -1.
    const int32_t buffer = Buffer_Create(size, type, alignment);
    if (buffer >= 0) BufferResult_Ref(result, buffer);
}

void F_BufferDelete(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    int32_t users = 0;
    {
        // The argument is resolved and the buffer deleted under one hold of the table's lock, so
        // the slot cannot change hands in between among threads that take this lock. The message
        // waits until the lock is released.
        MutexLock hold(*Buffer_AllocLock());
        const auto buffer = static_cast<int32_t>(Arg_GetRef(args, 0, REFTYPE_BUFFER));
        users = Buffer_Delete(buffer);
    }
    if (users > 0) Error_Show("Cannot delete buffer, it's in use by %d others", users);
}

void F_BufferWrite(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    IBuffer* buffer = BufferArg_Find(args, 0);
    if (buffer == nullptr) return;
    // Gives the script the write's own code: 0 for success, -1 for a bad type or value, -2 for no
    // room. No message is shown for these, and -1 also stands for a missing buffer.
    result.real = buffer->Write(Arg_GetInt32(args, 1), &args[2]);
}

void F_BufferRead(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, 0);
    IBuffer* buffer = BufferArg_Find(args, 0);
    if (buffer == nullptr) return;
    const int32_t code = buffer->Read(Arg_GetInt32(args, 1), &result);
    // Read marks a read past the end with -3 in the out value. The code is tested as well, because
    // -3 is also a value that a good read can return; a bad data type fails with 0 and so gets no
    // message.
    if (code < 0 && RValue_Kind(&result) == VALUE_REAL && result.real == BUFFER_READ_PAST_END) {
        result.real = 0;
        Error_Show("Attempting to read from outside the buffer, returning 0");
    }
}

void F_BufferPoke(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    IBuffer* buffer = BufferArg_Find(args, 0);
    if (buffer != nullptr) buffer->Poke(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &args[3]);
}

void F_BufferPeek(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    IBuffer* buffer = BufferArg_Find(args, 0);
    // The result is not set here first: with a missing buffer, a negative offset or one too near
    // the end of a non-wrap buffer, it stays as the caller passed it.
    if (buffer != nullptr) buffer->Peek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2), &result);
}

void F_BufferSeek(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    IBuffer* buffer = BufferArg_Find(args, 0);
    // Returns the position after the move, which may differ from the one asked for, as a wrap
    // buffer folds it and a negative target becomes 0 elsewhere.
    if (buffer != nullptr) result.real = buffer->Seek(Arg_GetInt32(args, 1), Arg_GetInt32(args, 2));
}

void F_BufferExists(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitBool(&result, FindQuietly(args) != nullptr);
}

void F_BufferGetType(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (IBuffer* buffer = FindWithoutMessage(args)) result.real = buffer->Type();
}

void F_BufferGetAlignment(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (IBuffer* buffer = FindWithoutMessage(args)) result.real = buffer->Alignment();
}

void F_BufferGetSize(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    if (IBuffer* buffer = BufferArg_Find(args, 0)) result.real = buffer->Size();
}

void F_BufferTell(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, -1);
    // This is the position before alignment: after one u8 write at 0 with alignment 4 it is 1,
    // though the next typed write lands at 4.
    if (IBuffer* buffer = BufferArg_Find(args, 0)) result.real = buffer->Position();
}

void F_BufferResize(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    IBuffer* buffer = BufferArg_Find(args, 0);
    if (buffer == nullptr) return;
    const int32_t size = Arg_GetInt32(args, 1);
    if (size < 0) {
        Error_Show("buffer_resize: Illegal size %d", size);
        return;
    }
    // A negative size was turned away above, so false here means that the memory could not be had;
    // the contents are then unchanged.
    if (!buffer->Resize(size)) Error_Show("buffer_resize: Cannot allocate %d bytes", size);
}

void F_BufferSizeof(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    RValue_InitReal(&result, Buffer_TypeSize(Arg_GetInt32(args, 0)));
}

void F_BufferGetAddress(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    result.ptr = nullptr;
    result.flags = 0;
    result.kind = VALUE_PTR;
    // The address is null for a missing buffer or one without a block. It holds only until the
    // next resize, including growth during a write, since Resize moves the data to a new block.
    if (IBuffer* buffer = BufferArg_Find(args, 0)) result.ptr = buffer->Data();
}

void F_BufferSetUsedSize(RValue&, CInstance*, CInstance*, int32_t, RValue* args)
{
    IBuffer* buffer = BufferArg_Find(args, 0);
    if (buffer == nullptr) return;
    const int32_t size = Arg_GetInt32(args, 1);
    if (size < 0) {
        Error_Show("Illegal size passed to buffer_set_used_size %d", size);
        return;
    }
    // Only raises the mark, up to the size: with size 100 and used size 40, asking for 10 leaves
    // 40 and asking for 150 gives 100.
    buffer->RaiseUsedSize(size);
}
