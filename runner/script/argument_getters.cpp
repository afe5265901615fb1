/*
 * Turns the arguments of a script call into C++ values. A getter switches on the value's kind,
 * converts what it accepts, and otherwise reports through Error_Show and returns a stand-by such
 * as 0, -1 or null. In the number getters, objects and strings that start like a number go through
 * ViaNumber, which converts them and calls the same getter again. The reference getters build on
 * Arg_GetRef, which uses Arg_GetInt32 for plain numbers. No getter checks `index` against the
 * argument count, so callers have to do that first.
 */
#include "runner/script/argument_getters.h"

#include <cstring>

#include "runner/core/error/error.h"
#include "runner/core/gc/nursery.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_hooks.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions.h"
#include "runner/core/value/value.h"
#include "runner/core/value/value_text.h"
#include "runner/script/builtin_table.h"
#include "runner/script/calls.h"
#include "runner/script/script_lookup.h"

namespace {

// The running builtin's name for error messages, taken from a global, so it is right only while
// that builtin runs.
const char* CurrentName() { return Builtin_CurrentName(g_pCurrentBuiltin); }

// `index` counts from 0 but the message from 1: index 0 is reported as argument 1.
void ReportKind(const RValue* value, int32_t index, const char* expecting)
{
    Error_Show("%s argument %d incorrect type (%s) expecting a %s", CurrentName(), index + 1, RValue_KindName(value),
               expecting);
}

// Looks at the first character only: "12" and "12abc" pass, while "-3", ".5", " 7" and an empty
// string don't.
bool StartsWithDigit(const RValue* value)
{
    const char* text = value->str != nullptr ? value->str->m_pText : nullptr;
    return text != nullptr && text[0] >= '0' && text[0] <= '9';
}

// Strings that may be numeric text, and objects, go through the language's
// number conversion; the getter then applies itself to the number.
template <typename Result>
Result ViaNumber(const RValue* value, bool keepInt64, Result (*again)(const RValue*, int32_t))
{
    // Holds a valid real before the conversion writes to it, and then serves as a one-element
    // argument list, hence the index 0.
    RValue number;
    RValue_InitReal(&number, 0.0);
    JS_ToNumber(&number, value, keepInt64);
    return again(&number, 0);
}

}  // namespace

double Arg_GetReal(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    // A boolean keeps its value in `real`, so the two kinds share a case.
    case VALUE_REAL:
    case VALUE_BOOL: return value->real;
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_INT64: return static_cast<double>(value->v64);
    case VALUE_STRING:
        // "12" is converted, while "abc" leaves the switch and is reported.
        if (StartsWithDigit(value)) return ViaNumber(value, false, Arg_GetReal);
        break;
    case VALUE_OBJECT: return ViaNumber(value, false, Arg_GetReal);
    default: break;
    }
    ReportKind(value, index, "Number (OVGR)");
    return 0.0;
}

float Arg_GetFloat(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: return static_cast<float>(value->real);
    case VALUE_INT32:
    case VALUE_REF: return static_cast<float>(value->v32);
    case VALUE_INT64: return static_cast<float>(value->v64);
    case VALUE_STRING: {
        const char* text = value->str != nullptr ? value->str->m_pText : nullptr;
        // Accepts "-5" too. The digit has to follow the sign directly, so "-" and "-.5" are
        // reported. text[1] is read only after a '-', so never beyond the terminator.
        const bool negativeNumber = text != nullptr && text[0] == '-' && text[1] >= '0' && text[1] <= '9';
        if (StartsWithDigit(value) || negativeNumber) return ViaNumber(value, false, Arg_GetFloat);
        break;
    }
    case VALUE_OBJECT: return ViaNumber(value, false, Arg_GetFloat);
    default: break;
    }
    ReportKind(value, index, "Number (OVGF)");
    return 0.0f;
}

int32_t Arg_GetInt32(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    // Truncates to 64 bits and keeps the low 32, so 4294967297.0 gives 1.
    case VALUE_BOOL: return static_cast<int32_t>(Real_TruncateToInt64(value->real));
    case VALUE_INT32:
    // A 64-bit integer is read through v32, which on a little-endian machine is its low half:
    // 4294967298 gives 2.
    case VALUE_INT64:
    case VALUE_REF: return value->v32;
    case VALUE_STRING:
        if (StartsWithDigit(value)) return ViaNumber(value, false, Arg_GetInt32);
        break;
    case VALUE_OBJECT: return ViaNumber(value, false, Arg_GetInt32);
    default: break;
    }
    ReportKind(value, index, "Number (OVGI32)");
    return 0;
}

uint32_t Arg_GetUInt32(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
        // A negative number wraps, so -1.0 becomes 4294967295. The others go through 64 bits
        // because 3000000000 wouldn't fit a signed 32-bit integer.
        if (value->real < 0) return static_cast<uint32_t>(Real_TruncateToInt32(value->real));
        return static_cast<uint32_t>(Real_TruncateToInt64(value->real));
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF: return static_cast<uint32_t>(value->v32);
    case VALUE_STRING:
        if (StartsWithDigit(value)) return ViaNumber(value, false, Arg_GetUInt32);
        break;
    case VALUE_OBJECT: return ViaNumber(value, false, Arg_GetUInt32);
    default: break;
    }
    ReportKind(value, index, "Number (OVGU32)");
    return 0;
}

int64_t Arg_GetInt64(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL: return Real_TruncateToInt64(value->real);
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    case VALUE_INT64: return value->v64;
    case VALUE_STRING:
        // Passes true for keepInt64, unlike the other getters. A double is exact only up to 2^53,
        // so 9007199254740993 would come back as 9007199254740992.
        if (StartsWithDigit(value)) return ViaNumber(value, true, Arg_GetInt64);
        break;
    case VALUE_OBJECT: return ViaNumber(value, true, Arg_GetInt64);
    default: break;
    }
    ReportKind(value, index, "Number");
    return 0;
}

bool Arg_GetBool(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    // A real has to exceed 0.5: 0.5 is false and 0.6 true. The integers below have to exceed 0, so
    // -1 is false.
    case VALUE_REAL: return value->real > 0.5;
    case VALUE_BOOL: return value->real != 0.0;
    case VALUE_INT32:
    case VALUE_REF: return value->v32 > 0;
    case VALUE_INT64: return value->v64 > 0;
    case VALUE_PTR:
    case VALUE_OBJECT: return value->ptr != nullptr;
    // Undefined counts as false without a report, whereas a string reaches the default and is
    // reported.
    case VALUE_UNDEFINED: return false;
    default: break;
    }
    ReportKind(value, index, "Boolean (OVGB)");
    return false;
}

// A string argument gives its own text without a copy, so the pointer lasts no longer than that
// string. The other listed kinds are written out as text in nursery memory, which the caller must
// not free. A string without text gives String_Empty, not null.
const char* Arg_GetString(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_STRING: {
        const char* text = value->str != nullptr ? value->str->m_pText : nullptr;
        return text != nullptr ? text : String_Empty;
    }
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: {
        char* base = nullptr;
        char* cursor = nullptr;
        int32_t capacity = 0;
        RValue_AppendString(&cursor, &base, &capacity, value);
        // Relies on `cursor` standing at the terminator after the append.
        const size_t length = static_cast<size_t>(cursor - base);
        char* text = Nursery_Alloc(length + 1);
        // The extra byte takes the terminator along: "42" copies 3 bytes.
        std::memcpy(text, base, length + 1);
        MM_Free(base);
        return text;
    }
    default: break;
    }
    ReportKind(value, index, "String (OVGS)");
    return String_Empty;
}

// Converts nothing, so a number is reported and gives null. A pointer argument that is itself null
// gives the same result without a report.
void* Arg_GetPtr(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    if (RValue_Kind(value) == VALUE_PTR) return value->ptr;
    ReportKind(value, index, "Pointer");
    return nullptr;
}

// Strings, objects and booleans are refused here. The -1 for a refused argument can't be told from
// a real argument of -1.
int64_t Arg_GetPtrOrNumber(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REAL: return Real_TruncateToInt64(value->real);
    // A pointer is read through v64 as a plain number.
    case VALUE_PTR:
    case VALUE_INT64: return value->v64;
    case VALUE_INT32:
    case VALUE_REF: return value->v32;
    default: break;
    }
    ReportKind(value, index, "Number or Pointer");
    return -1;
}

OVObjectBase* Arg_GetStruct(const RValue* args, int32_t index)
{
    const RValue* value = &args[index];
    // An instance is an object as well, so the object kind is tested to keep instances out.
    if (value->kind == VALUE_OBJECT && value->obj != nullptr && value->obj->m_objectKind != OBJECT_KIND_INSTANCE)
        return value->obj;
    Error_Show("%s argument %d incorrect type (%s) needs to be a struct", CurrentName(), index + 1,
               RValue_KindName(value));
    return nullptr;
}

// Null means that the argument was refused, or that it is an array value without an array behind
// it, which passes without a report.
RefArray* Arg_GetArray(const RValue* args, int32_t index, bool mustBeMutable)
{
    const RValue* value = &args[index];
    if (RValue_Kind(value) != VALUE_ARRAY) {
        Error_Show("%s :: argument %d is not an array", CurrentName(), index);
        return nullptr;
    }
    if (mustBeMutable && value->arr != nullptr && (value->arr->m_flags & RefArray::FLAG_IMMUTABLE) != 0) {
        Error_Show("%s :: argument %d cannot be an immutable array", CurrentName(), index);
        return nullptr;
    }
    return value->arr;
}

// A method is returned as it stands, as a pointer into `args`. A function id or script reference
// is wrapped in a new method, so the caller handles one kind of value.
RValue* Arg_GetMethod(RValue* args, int32_t index, CInstance* self, CInstance* other)
{
    RValue* value = &args[index];
    const uint32_t kind = RValue_Kind(value);
    if (kind == VALUE_OBJECT && Object_IsMethod(value->obj)) return value;

    // -1 lies in neither range below, so a kind that sets nothing ends in the error.
    int32_t callable = -1;
    if (kind == VALUE_REF && RValue_RefType(value) == REFTYPE_SCRIPT) {
        callable = ScriptRef_FunctionId(value);
    } else if (kind == VALUE_REAL || kind == VALUE_INT32 || kind == VALUE_INT64 || kind == VALUE_BOOL) {
        // Reals are truncated, so 5.7 means function 5.
        callable = kind == VALUE_REAL || kind == VALUE_BOOL ? Real_TruncateToInt32(value->real) : value->v32;
    }
    // Builtins and scripts share one number space. Ids from 0 to Builtin_Count() - 1 are builtins;
    // scripts start at CALLABLE_SCRIPT_BASE, so CALLABLE_SCRIPT_BASE + 3 is script 3.
    const bool isBuiltin = callable >= 0 && callable < Builtin_Count();
    const bool isScript = callable >= CALLABLE_SCRIPT_BASE && Script_Exists(callable - CALLABLE_SCRIPT_BASE);
    if (!isBuiltin && !isScript) {
        Error_Show("%s :: argument %d is neither a method or a function", CurrentName(), index);
        return nullptr;
    }
    RValue* method = Nursery_AllocValue();
    // Gives the nursery slot a valid kind before Method_NewUnbound writes to it.
    RValue_InitUndefined(method);
    Method_NewUnbound(method, callable, self, other);
    return method;
}

// A reference of the wanted type returns its full 64 bits, and one of another type gives -1.
// `quiet` silences the reports made here, but not those of Arg_GetInt32 in the default case.
int64_t Arg_GetRef(const RValue* args, int32_t index, uint32_t typeCode, bool quiet)
{
    const RValue* value = &args[index];
    switch (RValue_Kind(value)) {
    case VALUE_REF:
        if (RValue_RefType(value) == typeCode) return value->v64;
        if (!quiet)
            Error_Show("%s argument %d incorrect type (%s) expecting a %s", CurrentName(), index + 1,
                       RefType_Name(RValue_RefType(value)), RefType_Name(typeCode));
        return -1;
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
        if (!quiet)
            Error_Show("%s argument %d incorrect type (%s) expecting a %s", CurrentName(), index + 1,
                       RValue_KindName(value), RefType_Name(typeCode));
        return -1;
    // Plain numbers still work as references: 7 gives 7, with no type to compare.
    default: return Arg_GetInt32(args, index);
    }
}

// Accepts 0 to count - 1, so with a count of 5 the last valid reference is 4. A null `validTable`
// leaves just the range test.
int32_t Arg_GetRefInRange(const RValue* args, int32_t index, uint32_t typeCode, int32_t count, void* const* validTable,
                          bool skipCheck, bool quiet)
{
    const auto reference = static_cast<int32_t>(Arg_GetRef(args, index, typeCode, quiet));
    if (skipCheck) return reference;
    // The range is tested first so that the table is indexed only within `count`.
    const bool valid =
        reference >= 0 && reference < count && (validTable == nullptr || validTable[reference] != nullptr);
    if (!valid)
        Error_Show("%s argument %d invalid reference to (%s) - requested %d max is %d", CurrentName(), index + 1,
                   RefType_Name(typeCode), reference, count);
    // Comes back unchanged even after a report, so the return value doesn't tell whether the check
    // passed.
    return reference;
}

// Like Arg_GetRefInRange, but a function decides what is valid. Without one, the reference is
// returned unchecked.
int32_t Arg_GetRefValidated(const RValue* args, int32_t index, uint32_t typeCode, RefValidator isValid, bool skipCheck,
                            bool quiet)
{
    const auto reference = static_cast<int32_t>(Arg_GetRef(args, index, typeCode, quiet));
    if (skipCheck || isValid == nullptr) return reference;
    if (!isValid(reference))
        Error_Show("%s argument %d invalid reference to (%s) - requested %d", CurrentName(), index + 1,
                   RefType_Name(typeCode), reference);
    return reference;
}

// Reports both a missing `self` and one that is another kind of object. It returns nothing, so the
// caller can't see the outcome.
void Builtin_RequireInstance(CInstance* self)
{
    const auto* object = reinterpret_cast<const OVObjectBase*>(self);
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE)
        Error_Show("%s() must be called in an instance context", CurrentName());
}

// Tests the kind only: a number passes without a lookup, so the function it names may not exist.
// Arg_GetMethod does that lookup.
void Arg_CheckScriptRef(const RValue* value, const char* functionName)
{
    switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: return;
    case VALUE_OBJECT:
        if (Object_IsMethod(value->obj)) return;
        break;
    case VALUE_REF:
        if (RValue_RefType(value) == REFTYPE_SCRIPT) return;
        break;
    default: break;
    }
    Error_Show("%s :: invalid script reference", functionName);
}

namespace {
// The object runtime converts element indexes through the hook from start-up on.
[[maybe_unused]] const bool s_argumentGettersHooked = (g_ObjectRuntimeHooks.argInt32 = Arg_GetInt32, true);
}  // namespace
