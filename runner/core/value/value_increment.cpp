// ++ and -- of every kind, and their postfix forms.
#include "runner/core/value/conversions.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/core/value/value_operators.h"
#include "runner/core/value/value_operators_internal.h"

namespace {

// The sign travels in step, so ++ and -- share one switch. The operator text serves only the type
// error, which names the same value on both sides.
RValue* Step(RValue* value, int32_t step, const char* operatorText)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL: value->real += step; break;
    case VALUE_STRING: {
        // The number is taken out before the string is overwritten: "5" stepped up becomes the
        // real 6.
        const double real = RValue_ToReal(value);
        RValue_AssignReal(value, real + step);
        break;
    }
    case VALUE_INT32: value->v32 = Int32_WrapAdd(value->v32, step); break;
    case VALUE_INT64: value->v64 = Int64_WrapAdd(value->v64, step); break;
    // Unlike +=, which leaves a bool a bool, this changes the kind: a bool holding 1 becomes the
    // real 2.
    case VALUE_BOOL: SetReal(value, value->real + step); break;
    default: RValue_TypeError(operatorText, value, value); break;
    }
    return value;
}

void PostStep(RValue* value, RValue* out, RValue* (*step)(RValue*))
{
    RValue copy;
    // Copied before the step, but handed to out only after it succeeds, so a throwing step leaves
    // out unwritten.
    RValue_CopyConstruct(&copy, value);
    try {
        step(value);
    } catch (...) {
        RValue_Release(&copy);
        throw;
    }
    *out = copy;
}

}  // namespace

RValue* RValue_IncrementGeneral(RValue* value) { return Step(value, 1, "++"); }
RValue* RValue_DecrementGeneral(RValue* value) { return Step(value, -1, "--"); }

void RValue_PostIncrement(RValue* value, RValue* out) { PostStep(value, out, RValue_Increment); }
void RValue_PostDecrement(RValue* value, RValue* out) { PostStep(value, out, RValue_Decrement); }
