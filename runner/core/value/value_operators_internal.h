// What the operator files share and nobody else needs.
#pragma once

#include <cstddef>

#include "runner/core/value/value.h"

inline bool IsRealOrBool(uint32_t kind) { return kind == VALUE_REAL || kind == VALUE_BOOL; }

// An int32 target becoming an int64 or a real: non-counted, so nothing to release.
inline void SetInt64(RValue* target, int64_t integer)
{
    target->v64 = integer;
    target->kind = VALUE_INT64;
}

inline void SetReal(RValue* target, double real)
{
    target->real = real;
    target->kind = VALUE_REAL;
}

// The target becomes a string whose new record owns text (from the memory
// manager, length bytes before its terminator). The target's flags stay.
void SetOwnedText(RValue* target, char* text, size_t length);

// result = copy of a, then operation(copy); the copy is released if the
// operation throws.
template <typename Operation>
RValue* OperateOnCopy(RValue* result, const RValue* a, Operation&& operation)
{
    RValue built;
    RValue_CopyConstruct(&built, a);
    try {
        operation(&built);
    } catch (...) {
        RValue_Release(&built);
        throw;
    }
    *result = built;
    return result;
}
