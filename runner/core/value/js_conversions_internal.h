// What the conversion files share.
#pragma once

#include <bit>
#include <cstdint>

#include "runner/core/value/value.h"

namespace js_conversions {

// Text that does not parse and a struct without a usable "valueOf" give two
// different NaNs, and code that looks at the bits can tell them apart.
inline const double kTextNaN = std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
inline const double kObjectNaN = std::bit_cast<double>(uint64_t{0x7FF8000000000000});

inline bool IsPrimitiveKind(uint32_t kind)
{
    switch (kind) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_UNDEFINED:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_NULL:
    case VALUE_BOOL:
    case VALUE_REF: return true;
    default: return false;
    }
}

inline bool IsNumberKind(uint32_t kind)
{
    return kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL || kind == VALUE_REF;
}

// The number a value of a number kind holds (a bool holds a real).
inline double NumberOf(const RValue* value)
{
    switch (RValue_Kind(value)) {
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_INT64: return static_cast<double>(value->v64);
    default: return value->real;
    }
}

// A missing text gives 0.
void TextToNumber(RValue* out, const char* text, bool keepInt64);

// A value released when it goes out of scope, so a script method that throws
// in the middle of a conversion leaves nothing behind.
class ScopedValue {
public:
    ScopedValue() { RValue_InitUndefined(&m_value); }
    ~ScopedValue() { RValue_Release(&m_value); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

    RValue* get() { return &m_value; }
    // Hands the value over to raw storage; this one becomes undefined.
    void MoveTo(RValue* out)
    {
        *out = m_value;
        RValue_InitUndefined(&m_value);
    }

private:
    RValue m_value;
};

}  // namespace js_conversions
