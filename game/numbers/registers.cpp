// The global script file registers: a register's 32 bits (data[0] the most
// significant) and its number (value) kept in step.
#include <cmath>

#include "game/names/link_rows.h"
#include "game/names/routines.h"
#include "runner/compiled_code/compiled_code.h"
#include "runner/core/value/conversions.h"

namespace game {

namespace {

using qwl::Value;

bool WithinTolerance(double a, double b) { return std::fabs(a - b) <= g_MathEpsilon; }

// self.data[index], read the way compiled code reads an element: checked.
const RValue* Bit(CInstance* self, int32_t index)
{
    auto* data = const_cast<RValue*>(qwl::Member(self, row_data));
    return RValue_ArrayElement(data, index);
}

// An element that cannot be read counts as a clear bit.
bool BitIsSet(CInstance* self, int32_t index)
{
    const RValue* bit = Bit(self, index);
    return bit != nullptr && RValue_ToBool(bit);
}

}  // namespace

// Writes the number's bits into self.data, then derives self.value from those bits instead of from
// the argument. Anything beyond 32 bits therefore wraps: 4294967301 leaves value at 5.
RValue* qwl_Script_update_register_data(CInstance* self, CInstance* other, RValue* result, int32_t argc, RValue** args)
{
    qwl::ScriptFrame frame("qwl_Script_update_register_data");
    RValue_InitUndefined(result);
    const Value n = argc > 0 && args[0] != nullptr ? Value(*args[0]) : Value();
    double num = RValue_AsReal(n.get());
    // A negative number differs from its absolute value by twice its size; one within the
    // tolerance counts as zero.
    const bool negative = !WithinTolerance(num, std::fabs(num));
    int32_t i = 31;

    const RValue* data = qwl::Member(self, row_data);
    const int32_t length = RValue_HoldsArrayRecord(data) ? RefArray_Length(data->arr) : 0;
    const Value zero(0.0);
    const Value one(1.0);
    // The loop for non-negative numbers stops early and relies on the untouched higher bits being
    // zero already.
    for (int32_t j = length - 1; j >= 0; --j) qwl::StoreMemberElement(self, row_data, j, zero);

    if (!negative) {
        for (int32_t round = 0; round < 32; ++round) {
            qwl::StoreMemberElement(self, row_data, i, WithinTolerance(std::fmod(num, 2.0), 1) ? one : zero);
            num = std::floor(num / 2);
            // For 5 this stops after data[31], data[30] and data[29] are written as 1, 0, 1.
            if (WithinTolerance(num, 0)) break;
            --i;
        }
    } else {
        // The bits of -n are the inverted bits of n - 1: for -6 that is 5, ...0101, stored as
        // ...1010. All 32 rounds run because the leading bits must become ones.
        num = std::fabs(num) - 1;
        for (int32_t round = 0; round < 32; ++round) {
            qwl::StoreMemberElement(self, row_data, i, WithinTolerance(std::fmod(num, 2.0), 1) ? zero : one);
            num = std::floor(num / 2);
            --i;
        }
    }

    Value decimal;
    // Has to follow the bit writes, since it reads self.data; it also applies the register's
    // signed setting, so all ones give -1 or 4294967295.
    qwl_Script_data_to_decimal(self, other, decimal.get(), 0, nullptr);
    qwl::StoreMember(self, row_value, decimal);
    return result;
}

RValue* qwl_Script_data_to_decimal(CInstance* self, CInstance*, RValue* result, int32_t, RValue**)
{
    qwl::ScriptFrame frame("qwl_Script_data_to_decimal");
    // A register that was never given `signed` reads as unsigned.
    const RValue* signedFlag = qwl::Member(self, row_signed);
    // The kind is tested before the conversion, so an unset or undefined flag does not reach
    // RValue_ToBool.
    const uint32_t kind = RValue_Kind(signedFlag);
    const bool isSigned = kind != VALUE_UNSET && kind != VALUE_UNDEFINED && RValue_ToBool(signedFlag);
    const int32_t bits = isSigned ? 31 : 32;
    const bool sign = isSigned && BitIsSet(self, 0);
    double total = 0;
    if (!sign) {
        for (int32_t k = 0; k < bits; ++k)
            if (BitIsSet(self, 31 - k)) total += std::ldexp(1.0, k);
    } else {
        // With the sign bit set, the magnitude is one plus the weights of the clear bits: if only
        // data[31] is clear, 1 + 1 gives -2.
        total += 1;
        for (int32_t k = 0; k < 31; ++k)
            if (!BitIsSet(self, 31 - k)) total += std::ldexp(1.0, k);
        total = -total;
    }
    RValue_InitReal(result, total);
    return result;
}

}  // namespace game
