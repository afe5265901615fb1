// What the buffer built-ins' files share.
#pragma once

#include <cstdint>

class IBuffer;
struct RValue;

// The buffer argument's index, the reference getter's checks done.
int32_t BufferArg_Index(const RValue* args, int32_t index);
// The buffer the argument names; null, reported "Illegal Buffer Index %d", for none.
IBuffer* BufferArg_Find(const RValue* args, int32_t index);
// A buffer reference as the result.
void BufferResult_Ref(RValue& result, int32_t buffer);
