// Values to primitives, numbers, booleans and 32-bit integers.
#include "runner/core/value/js_conversions.h"

#include <cmath>

#include "runner/core/error/error.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions_internal.h"

using namespace js_conversions;

namespace {

bool IsMethodValue(const RValue* value) { return RValue_Kind(value) == VALUE_OBJECT && Object_IsMethod(value->obj); }

// kNothing lets the caller go on to its next name or fallback; kThrew must end the conversion at
// once.
enum class CallOutcome { kPrimitive, kNothing, kThrew };

// Calls the named member when it is a method, with the object as self and
// other; a primitive result goes into out.
CallOutcome CallConversionMethod(OVObjectBase* object, const char* name, RValue* out, bool reportOddKinds)
{
    // An accessor member stands for what its getter gives.
    ScopedValue member;
    JS_GetPropertyValue(object, member.get(), name);
    // Both tests accept only method objects. They differ in that JS_IsCallable also reports
    // arrays, pointers and similar kinds through Error_Show.
    const bool callable = reportOddKinds ? JS_IsCallable(member.get()) : IsMethodValue(member.get());
    if (!callable) return CallOutcome::kNothing;
    ScopedValue result;
    // The cast to CScriptRef relies on the callable test above having passed.
    const int32_t status =
        Method_Invoke(object, object, result.get(), static_cast<CScriptRef*>(member.get()->obj), 0, nullptr);
    if (status == JS_EXCEPTION_PENDING) return CallOutcome::kThrew;
    // A method that returns a struct or an array counts as giving nothing, and result releases
    // that value on return.
    if (!IsPrimitiveKind(RValue_Kind(result.get()))) return CallOutcome::kNothing;
    // Moving hands the reference to out, so the destructor of result does not release what out now
    // holds.
    result.MoveTo(out);
    return CallOutcome::kPrimitive;
}

// The low 32 bits of the number truncated to 64 bits; NaN, infinities and
// zeros give 0. Past the 64-bit range the truncation gives the lowest
// integer, as the processor's conversion does, whose low 32 bits are 0.
uint32_t Low32Bits(const RValue* number)
{
    // Hexadecimal text beyond 32 bits arrives as an int64: "0x100000005" leaves 5.
    if (RValue_Kind(number) == VALUE_INT64) return static_cast<uint32_t>(number->v64);
    const double x = number->real;
    if (std::isnan(x) || std::isinf(x) || x == 0.0) return 0;
    // -1.5 truncates to -1, whose low 32 bits are 4294967295; 4294967301.0 gives 5.
    return static_cast<uint32_t>(static_cast<uint64_t>(Real_TruncateToInt64(x)));
}

}  // namespace

int32_t JS_OrdinaryToPrimitive(OVObjectBase* object, RValue* out, int32_t hint)
{
    if (hint == JS_HINT_STRING) {
        // The order matters because script code runs: "valueOf" is called only when "toString"
        // gave no primitive.
        for (const char* name : {"toString", "valueOf"}) {
            switch (CallConversionMethod(object, name, out, true)) {
            case CallOutcome::kPrimitive: return JS_DONE;
            case CallOutcome::kThrew: return JS_EXCEPTION_PENDING;
            // This leaves the switch, not the loop, so the next name is tried.
            case CallOutcome::kNothing: break;
            }
        }
        // out has not been written on this path, nor when a method threw.
        return JS_NO_CONVERSION;
    }
    switch (CallConversionMethod(object, "valueOf", out, false)) {
    case CallOutcome::kPrimitive: return JS_DONE;
    case CallOutcome::kThrew: return JS_EXCEPTION_PENDING;
    case CallOutcome::kNothing: break;
    }
    // The number hint has no failure status of its own: a struct without a usable "valueOf" still
    // ends as JS_DONE, with a NaN.
    RValue_InitReal(out, kObjectNaN);
    return JS_DONE;
}

int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint)
{
    const uint32_t kind = RValue_Kind(value);
    if (IsPrimitiveKind(kind)) {
        RValue_CopyConstruct(out, value);
        return JS_DONE;
    }
    // An object value with a null pointer falls through to the report below.
    if (kind == VALUE_OBJECT && value->obj != nullptr) return JS_OrdinaryToPrimitive(value->obj, out, hint);
    Error_Show("unhandled type for F_JS_ToPrimitive (%d)", static_cast<int32_t>(kind));
    return JS_NO_CONVERSION;
}

int32_t JS_ToNumber(RValue* out, const RValue* value, bool keepInt64)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
    case VALUE_INT32:
    case VALUE_INT64:
    // keepInt64 affects text only; an int64 value comes out as a real, rounded beyond 2^53.
    case VALUE_REF: RValue_InitReal(out, NumberOf(value)); return JS_DONE;
    case VALUE_NULL:
    case VALUE_UNDEFINED: RValue_InitReal(out, 0.0); return JS_DONE;
    case VALUE_STRING:
        TextToNumber(out, value->str != nullptr ? value->str->m_pText : nullptr, keepInt64);
        return JS_DONE;
    case VALUE_OBJECT: {
        if (value->obj == nullptr) {
            RValue_InitReal(out, 0.0);
            return JS_DONE;
        }
        // An instance stands for its id, and no script method is called for it.
        if (value->obj->m_objectKind == OBJECT_KIND_INSTANCE) {
            RValue_InitReal(out, value->obj->InstanceId());
            return JS_DONE;
        }
        ScopedValue primitive;
        const int32_t status = F_JS_ToPrimitive(primitive.get(), value, JS_HINT_NUMBER);
        if (status != JS_DONE) return status;
        // The primitive is not an object, so this recursion goes one level deep. A "valueOf" that
        // returns the text "5" gives 5.0.
        return JS_ToNumber(out, primitive.get(), keepInt64);
    }
    // out stays unwritten although the status is JS_DONE, so a caller that may pass such kinds
    // sets out beforehand, as JS_ToInt32 does.
    default: return JS_DONE;
    }
}

// Differs from RValue_ToBool: -1 and 0.2 are true here, and so are the texts "0" and "false",
// because only an empty or missing text is false.
bool JS_ToBoolean(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    switch (kind) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: {
        const double number = NumberOf(value);
        return number != 0.0 && !std::isnan(number);
    }
    case VALUE_STRING: return value->str != nullptr && value->str->m_pText != nullptr && value->str->m_pText[0] != '\0';
    case VALUE_UNDEFINED:
    case VALUE_NULL: return false;
    // True without looking at the pointer or calling "valueOf".
    case VALUE_OBJECT: return true;
    case VALUE_BOOL: return value->real != 0.0;  // a NaN is not 0.0
    default: Error_Show("unhandled type (%d) for JS_ToBoolean", static_cast<int32_t>(kind)); return false;
    }
}

// 4294967295.0 gives -1 here and stays 4294967295 in JS_ToUint32.
int32_t JS_ToInt32(RValue* out, const RValue* value)
{
    ScopedValue number;
    // Kinds that JS_ToNumber leaves unwritten, such as arrays, therefore give 0.
    RValue_InitReal(number.get(), 0.0);
    const int32_t status = JS_ToNumber(number.get(), value);
    if (status != JS_DONE) return status;
    // The low 32 bits read as a signed number.
    RValue_InitReal(out, static_cast<int32_t>(Low32Bits(number.get())));
    return JS_DONE;
}

int32_t JS_ToUint32(RValue* out, const RValue* value)
{
    ScopedValue number;
    RValue_InitReal(number.get(), 0.0);
    const int32_t status = JS_ToNumber(number.get(), value);
    if (status != JS_DONE) return status;
    // A double holds each 32-bit unsigned integer exactly, so nothing is lost.
    RValue_InitReal(out, Low32Bits(number.get()));
    return JS_DONE;
}

bool JS_IsCallable(const RValue* value)
{
    const uint32_t kind = RValue_Kind(value);
    switch (kind) {
    case VALUE_OBJECT: return value->obj != nullptr && Object_IsMethod(value->obj);
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
    case VALUE_ITERATOR: Error_Show("unhandled type for JS_IsCallable %d", static_cast<int32_t>(kind)); return false;
    default: return false;
    }
}
