// What the two files of network built-ins share.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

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
inline void SetResult(RValue& result, double value) { RValue_InitReal(&result, value); }

// A byte count clamped to what the buffer holds (and to 0 from below).
int32_t ClampToBuffer(const IBuffer* buffer, int32_t size);

}  // namespace network_builtins
