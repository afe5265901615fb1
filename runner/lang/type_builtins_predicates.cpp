// The is_* tests, typeof and int64.
#include <cmath>

#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/value/conversions.h"
#include "runner/lang/type_builtins.h"
#include "runner/lang/type_builtins_internal.h"
#include "runner/script/argument_getters.h"

using namespace type_builtins;

namespace {

// A missing argument reads as undefined through ArgumentOr, so the kind tests built on this give
// an answer even when argc is 0.
uint32_t KindOf(int32_t argc, const RValue* args) { return RValue_Kind(ArgumentOr(argc, args, 0)); }

void SetKindIs(RValue& result, int32_t argc, const RValue* args, uint32_t kind)
{
    SetBool(result, KindOf(argc, args) == kind);
}

// Argument 0 as a real, with any conversion error only noted: a value that
// cannot be read gives 0 without a message.
double QuietReal(int32_t argc, RValue* args)
{
    // Stays alive until the return, so it covers the whole conversion.
    ErrorSuppressScope quiet;
    return Arg_GetReal(args, 0);
}

// The value of a number-like kind as a whole number, for the function id test.
bool FunctionIdOfNumber(const RValue* value, int64_t* id)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    // A bool keeps its value in the real field, so both kinds share the truncation: 100003.9 gives
    // the id 100003.
    case VALUE_BOOL: *id = Real_TruncateToInt64(value->real); return true;
    case VALUE_INT32: *id = value->v32; return true;
    case VALUE_INT64: *id = value->v64; return true;
    case VALUE_REF:
        // A reference of another type is turned away, or a reference with index 5 would pass for
        // the function with id 5.
        if (RValue_RefType(value) != REFTYPE_SCRIPT) return false;
        *id = ScriptReferenceId(value);
        return true;
    default: return false;
    }
}

}  // namespace

// The kind must match exactly: an int32, an int64 or a bool gives false here, though is_numeric
// accepts all three.
void F_IsReal(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_REAL);
}

void F_IsString(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_STRING);
}

void F_IsArray(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_ARRAY);
}

void F_IsPtr(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_PTR);
}

// With no argument the answer is true, because ArgumentOr then supplies an undefined value.
void F_IsUndefined(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_UNDEFINED);
}

void F_IsInt32(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_INT32);
}

void F_IsInt64(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_INT64);
}

void F_IsBool(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_BOOL);
}

void F_IsHandle(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetKindIs(result, argc, args, VALUE_REF);
}

void F_IsNumeric(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The kind alone decides and no conversion is tried, so the string "12" is not numeric while a
    // reference is.
    const uint32_t kind = KindOf(argc, args);
    SetBool(result, kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL ||
                        kind == VALUE_REF);
}

// Method, accessor and weak-reference objects count as structs too.
void F_IsStruct(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A value that holds no object gives null here, and an instance is the one object kind turned
    // away.
    const OVObjectBase* object = HeldObject(ArgumentOr(argc, args, 0));
    SetBool(result, object != nullptr && object->m_objectKind != OBJECT_KIND_INSTANCE);
}

void F_IsMethod(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetBool(result, Object_IsMethod(HeldObject(ArgumentOr(argc, args, 0))));
}

// Method objects are callable as they stand. Anything else must be a number or a script reference
// whose value is a valid function id, so strings and arrays give false.
bool Value_IsCallable(const RValue* value)
{
    if (Object_IsMethod(HeldObject(value))) return true;
    int64_t id = -1;
    // The range test must come before the narrowing cast: the int64 4294967297 would otherwise be
    // cut down to 1 and tested as function 1.
    return FunctionIdOfNumber(value, &id) && id >= INT32_MIN && id <= INT32_MAX &&
           FunctionId_IsValid(static_cast<int32_t>(id));
}

void F_IsCallable(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    SetBool(result, Value_IsCallable(ArgumentOr(argc, args, 0)));
}

void F_IsInfinity(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // A value that cannot be converted reads as 0 and so gives false, without a message.
    SetBool(result, std::isinf(QuietReal(argc, args)));
}

void F_IsNaN(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // Asks whether the value fails to be a number, not just whether it is the floating-point NaN.
    // A missing argument is undefined and gives true.
    const RValue* value = ArgumentOr(argc, args, 0);
    switch (RValue_Kind(value)) {
    case VALUE_STRING: {
        const char* text = value->str != nullptr ? value->str->m_pText : nullptr;
        double number = 0.0;
        // Text counts as a number when String_ToReal can read it, and a string without text does
        // not.
        SetBool(result, text == nullptr || !String_ToReal(text, &number));
        return;
    }
    case VALUE_ARRAY:
    case VALUE_UNDEFINED:
    // These kinds are answered outright, with no conversion tried.
    case VALUE_OBJECT: SetBool(result, true); return;
    default: SetBool(result, std::isnan(QuietReal(argc, args))); return;
    }
}

void F_Typeof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    const RValue* value = ArgumentOr(argc, args, 0);
    // An unset value is reported as an error and leaves result as the caller passed it. Undefined
    // is a different kind and goes on to get its name.
    if (RValue_Kind(value) == VALUE_UNSET) {
        Error_Show("typeof : argument is unset");
        return;
    }
    RValue_InitString(&result, RValue_KindName(value));
}

void F_Int64(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    // The conversion runs without the ErrorSuppressScope that QuietReal uses, so its errors are
    // not held back.
    result.v64 = RValue_ToInt64(ArgumentOr(argc, args, 0));
    result.flags = 0;
    // The kind has to agree with the v64 field filled above, since readers choose the field by the
    // kind.
    result.kind = VALUE_INT64;
}
