// What the two files of network built-ins share.
#pragma once

#include <cstdint>

#include "runner/buffers/buffer_table.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/script/argument_getters.h"

class IBuffer;
class ovSocket;
struct SocketSlot;

namespace network_builtins {

// The live-wallpaper check, the default result and the lock are the caller's.
void NetCheckWallpaper(const char* name);
// A used row by id; null otherwise.
SocketSlot* UsedSlot(int32_t id);
// The row's socket, or for a server row its listening socket when allowed.
ovSocket* SocketOf(int32_t id, bool serverStandsIn);
// The buffer an argument names; null when there is none.
IBuffer* BufferArg(const RValue* args, int32_t index);
// Arg_GetInt32, Arg_GetRef of a buffer (quiet) and BufferArg for the sends,
// which read them on every packet: a number, or a buffer reference, is
// read in place and anything else goes to the getter.
inline int32_t SendInt32Arg(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    if (RValue_Kind(value) == VALUE_REAL) return static_cast<int32_t>(Real_TruncateToInt64(value->real));
    return Arg_GetInt32(args, index);
}
inline int32_t SendBufferIdArg(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    if (RValue_Kind(value) == VALUE_REAL) return static_cast<int32_t>(Real_TruncateToInt64(value->real));
    if (RValue_Kind(value) == VALUE_REF && RValue_RefType(value) == REFTYPE_BUFFER) return RValue_RefIndex(value);
    return static_cast<int32_t>(Arg_GetRef(args, index, REFTYPE_BUFFER, true));
}
inline IBuffer* SendBufferArg(const RValue* args, int32_t index)
{
    if (IBuffer* buffer = Buffer_Get(SendBufferIdArg(args, index))) return buffer;
    return BufferArg(args, index);
}
// A number result, written in place: a send's result is written after its
// system call, where every call out costs more than its instructions.
inline void SetResult(RValue& result, double value)
{
    result.real = value;
    result.kind = VALUE_REAL;
}

// A byte count clamped to what the buffer holds (and to 0 from below).
int32_t ClampToBuffer(const IBuffer* buffer, int32_t size);

}  // namespace network_builtins
