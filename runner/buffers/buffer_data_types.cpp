// The thirteen data types: widths, a value's bytes, bytes back to a value,
// and the binary16 conversions.
#include <bit>
#include <cstring>

#include "runner/buffers/buffer.h"
#include "runner/buffers/buffer_internal.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/script/argument_getters.h"

// Turns script values into the little-endian bytes of a data type and back. BufferValue_Encode
// fetches a value through the argument getters and lays it into staging bytes, or points at the
// text itself; BufferValue_Decode reassembles the bytes and assigns a value of the fitting kind,
// and BufferValue_DecodeText handles text, whose length is known only by scanning. Both
// fixed-width directions take their width from Buffer_TypeSize, where 0 marks text and unknown
// types, so a new fixed-width type needs a case there as well as in both switches. The half
// conversions work on bit patterns.
int32_t Buffer_TypeSize(int32_t dataType)
{
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_BOOL: return 1;
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_F16: return 2;
    case BUFFER_U32:
    case BUFFER_S32:
    case BUFFER_F32: return 4;
    case BUFFER_F64:
    case BUFFER_U64: return 8;
    default: return 0;
    }
}

int32_t Buffer_RoundAlignment(int32_t requested)
{
    // Doubles from 1, so the result is a power of two: 5 gives 8 if the maximum allows it, and
    // zero or a negative request gives 1.
    int32_t alignment = 1;
    while (alignment < requested && alignment < BUFFER_MAX_ALIGNMENT) alignment <<= 1;
    return alignment;
}

uint16_t Half_FromFloat(double real)
{
    const auto bits = std::bit_cast<uint32_t>(static_cast<float>(real));
    const uint32_t sign = (bits >> 16) & 0x8000u;
    const uint32_t exponent = (bits >> 23) & 0xFFu;
    uint32_t fraction = bits & 0x7FFFFFu;
    // A quiet NaN keeps its sign but loses its payload. It must be caught before the range test
    // below, which would make it an infinity.
    if (exponent == 0xFF && fraction != 0 && (fraction & 0x400000u) != 0) return static_cast<uint16_t>(sign | 0x7E00u);
    // Half away from zero: add the half of the last kept place.
    if ((fraction & 0x1000u) != 0) fraction += 0x2000u;
    // Float exponents are biased by 127 and half exponents by 15, a difference of 112. 143 - 112 =
    // 31 is the infinity exponent, so magnitudes from 65536 up become infinity.
    if (exponent >= 143) return static_cast<uint16_t>(sign | 0x7C00u);
    if (exponent <= 112) {
        // Subnormal halves have no implicit leading bit, so it is put back and shifted into the
        // fraction: 2^-15 has exponent 112, shift 14, and 0x800000 >> 14 = 0x200.
        const uint32_t shift = 126 - exponent;
        // From 24 on no bit would remain, and the shift could exceed the 32-bit width; a signed
        // zero is returned.
        if (shift >= 24) return static_cast<uint16_t>(sign);
        return static_cast<uint16_t>(sign | ((fraction | 0x800000u) >> shift));
    }
    // Rounding carried out of the fraction, so the exponent goes up by one and the fraction is
    // zero. 65520 has exponent 142 and carries to 31 << 10 = 0x7C00, infinity.
    if ((fraction & 0x800000u) != 0) return static_cast<uint16_t>(sign | ((exponent - 111) << 10));
    return static_cast<uint16_t>(sign | ((exponent - 112) << 10) | (fraction >> 13));
}

float Half_ToFloat(uint16_t half)
{
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t fraction = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000u | (fraction << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (fraction << 13);
    } else if (fraction == 0) {
        bits = sign;
    } else {
        // A subnormal: shift the fraction up until its leading bit is the implicit one.
        exponent = 113;
        // Ends because the fraction is not zero here. Half 0x0001 shifts ten times, which takes
        // the exponent from 113 to 103, the float 2^-24.
        while ((fraction & 0x400u) == 0) {
            fraction <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((fraction & 0x3FFu) << 13);
    }
    return std::bit_cast<float>(bits);
}

namespace {

void PutLittle(uint8_t* out, uint64_t bits, int32_t width)
{
    // Shifts fix the byte order, so stored buffers read the same whatever the host's order.
    for (int32_t i = 0; i < width; ++i) out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

uint64_t GetLittle(const uint8_t* in, int32_t width)
{
    uint64_t bits = 0;
    for (int32_t i = 0; i < width; ++i) bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    return bits;
}

// Integers read back as int32 values, not reals.
void AssignInt32(RValue* out, int32_t integer)
{
    // The fields are overwritten directly below, so whatever the old value held must be released
    // first.
    RValue_Release(out);
    out->v64 = 0;
    out->v32 = integer;
    out->flags = 0;
    out->kind = VALUE_INT32;
}

}  // namespace

// `encoded->bytes` points into `encoded` itself or at the getter's text, so use it before either
// goes away, and do not copy the struct and keep the pointer.
int32_t BufferValue_Encode(int32_t dataType, const RValue* value, BufferEncoded* encoded)
{
    uint64_t bits = 0;
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_S16:
    // Only the low bytes are stored, so out-of-range integers wrap: 300 as u8 stores 0x2C, and -1
    // as s8 stores 0xFF.
    case BUFFER_S32: bits = static_cast<uint32_t>(Arg_GetInt32(value, 0)); break;
    case BUFFER_U16:
    case BUFFER_U32: bits = Arg_GetUInt32(value, 0); break;
    case BUFFER_F16: bits = Half_FromFloat(Arg_GetReal(value, 0)); break;
    case BUFFER_F32: bits = std::bit_cast<uint32_t>(Arg_GetFloat(value, 0)); break;
    case BUFFER_F64: bits = std::bit_cast<uint64_t>(Arg_GetReal(value, 0)); break;
    case BUFFER_BOOL: bits = Arg_GetBool(value, 0) ? 1 : 0; break;
    case BUFFER_U64: bits = static_cast<uint64_t>(RValue_ToInt64(value)); break;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
        const char* text = Arg_GetString(value, 0);
        if (text == nullptr) return BUFFER_BAD;
        encoded->bytes = reinterpret_cast<const uint8_t*>(text);
        // "ab" counts 3 bytes as a string and 2 as text, which carries no end mark.
        encoded->count = static_cast<int64_t>(std::strlen(text)) + (dataType == BUFFER_STRING ? 1 : 0);
        return BUFFER_OK;
    }
    default: return BUFFER_BAD;
    }
    encoded->count = Buffer_TypeSize(dataType);
    PutLittle(encoded->staging, bits, static_cast<int32_t>(encoded->count));
    encoded->bytes = encoded->staging;
    return BUFFER_OK;
}

bool BufferValue_Decode(int32_t dataType, const uint8_t* bytes, RValue* out)
{
    const int32_t width = Buffer_TypeSize(dataType);
    if (width == 0) return false;
    const uint64_t bits = GetLittle(bytes, width);
    switch (dataType) {
    case BUFFER_U8:
    case BUFFER_BOOL:
    case BUFFER_U16: AssignInt32(out, static_cast<int32_t>(bits)); break;
    // The narrowing cast restores the sign: byte 0xFF reads as -1 here but as 255 for u8.
    case BUFFER_S8: AssignInt32(out, static_cast<int8_t>(bits)); break;
    case BUFFER_S16: AssignInt32(out, static_cast<int16_t>(bits)); break;
    // Values above 2147483647 do not fit an int32, so u32 is read back as an int64.
    case BUFFER_U32: RValue_AssignInt64(out, static_cast<int64_t>(bits)); break;
    case BUFFER_S32: AssignInt32(out, static_cast<int32_t>(bits)); break;
    case BUFFER_F16: RValue_AssignReal(out, Half_ToFloat(static_cast<uint16_t>(bits))); break;
    case BUFFER_F32: RValue_AssignReal(out, std::bit_cast<float>(static_cast<uint32_t>(bits))); break;
    case BUFFER_F64: RValue_AssignReal(out, std::bit_cast<double>(bits)); break;
    case BUFFER_U64: RValue_AssignInt64(out, static_cast<int64_t>(bits)); break;
    default: return false;
    }
    return true;
}

int64_t BufferValue_DecodeText(const uint8_t* bytes, int64_t limit, RValue* out)
{
    if (limit <= 0 || bytes == nullptr) {
        RValue_SetString(out, "");
        return 0;
    }
    const auto* text = reinterpret_cast<const char*>(bytes);
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, static_cast<size_t>(limit)));
    if (end != nullptr) {
        RValue_SetString(out, text);
        // The length leaves out the zero byte; a caller that moves past the string must add one
        // for it.
        return end - bytes;
    }
    // No zero byte before the end: the text stops there, through one copy.
    char small[256];
    char* copy =
        limit < static_cast<int64_t>(sizeof small)
            ? small
            : static_cast<char*>(MemoryManager::Alloc(static_cast<uint64_t>(limit) + 1, __FILE__, __LINE__, false));
    std::memcpy(copy, text, static_cast<size_t>(limit));
    copy[limit] = '\0';
    RValue_SetString(out, copy);
    if (copy != small) MemoryManager::Free(copy);
    return limit;
}
