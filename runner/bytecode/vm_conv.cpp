// conv: the top item from its type (t1) to another (t2), and the truth and
// number conversions of the script language.
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_typed.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/error/error.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/js_conversions.h"
#include "runner/script/argument_getters.h"

namespace {

RefString* Formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Text past 63 characters would be cut; the longest 64-bit integer takes 20.
RefString* Formatted(const char* format, ...)
{
    char text[64];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return VM_NewString(text);
}

uint8_t* PushBool(uint8_t* sp, bool flag) { return VM_PushItem<int32_t>(sp, flag ? 1 : 0); }

// Writes a whole 16-byte value below sp. The number is stored as a double whatever the kind, so a
// bool travels as 0.0 or 1.0 under its own kind.
uint8_t* PushValue(uint8_t* sp, double real, uint32_t kind)
{
    RValue value;
    RValue_InitReal(&value, real);
    value.flags = 0;
    value.kind = kind;
    return VM_PutValue(sp - 16, value);
}

// A number (double, float, int32, int64 or bool, the last as 0 or 1) to the target type.
uint8_t* FromNumber(uint32_t to, uint32_t from, double real, int64_t integer, uint8_t* sp, VMContext* context)
{
    // The caller fills either real or integer and passes zero for the other, so the source type
    // decides which one may be read.
    const bool isInteger = from == VM_TYPE_INT32 || from == VM_TYPE_INT64 || from == VM_TYPE_BOOL;
    const double asReal = isInteger ? static_cast<double>(integer) : real;
    switch (to) {
    case VM_TYPE_DOUBLE: return VM_PushItem<double>(sp, asReal);
    case VM_TYPE_FLOAT: return VM_PushItem<float>(sp, static_cast<float>(asReal));
    case VM_TYPE_INT32:
        // An int64 keeps its low 32 bits: 4294967297 becomes 1.
        return VM_PushItem<int32_t>(sp, isInteger ? static_cast<int32_t>(integer) : Real_TruncateToInt32(real));
    case VM_TYPE_INT64: return VM_PushItem<int64_t>(sp, isInteger ? integer : Real_TruncateToInt64(real));
    case VM_TYPE_BOOL:
        // Truth depends on the source type. A double or float must exceed 0.5, so 0.5 is false and
        // 0.6 true; an integer must be positive, so -1 is false.
        if (from == VM_TYPE_DOUBLE || from == VM_TYPE_FLOAT) return PushBool(sp, real > 0.5);
        if (from == VM_TYPE_BOOL) return PushBool(sp, integer != 0);
        return PushBool(sp, integer > 0);
    case VM_TYPE_VARIABLE:
        // An int64 keeps its own kind, since a double can't hold every integer beyond 2^53. An
        // int32 becomes a real, which holds it exactly.
        if (from == VM_TYPE_INT64) {
            RValue value;
            value.v64 = integer;
            value.flags = 0;
            value.kind = VALUE_INT64;
            return VM_PutValue(sp - 16, value);
        }
        return PushValue(sp, from == VM_TYPE_BOOL ? (integer != 0 ? 1.0 : 0.0) : asReal,
                         from == VM_TYPE_BOOL ? VALUE_BOOL : VALUE_REAL);
    case VM_TYPE_STRING:
        switch (from) {
        case VM_TYPE_INT32: return VM_PushItem(sp, Formatted("%d", static_cast<int32_t>(integer)));
        case VM_TYPE_INT64: return VM_PushItem(sp, Formatted("%" PRId64, integer));
        case VM_TYPE_BOOL: return VM_PushItem(sp, VM_NewString(integer != 0 ? "true" : "false"));
        // Six significant digits at most: 1234567.0 reads as 1.23457e+06.
        default: return VM_PushItem(sp, Formatted("%g", real));
        }
    default: VM_Error(context, "DoConv :: Execution Error"); return sp;
    }
}

// Consumes one reference to the record, with sp already past the string item. The first two
// branches hand the reference on and return before the guard exists; the others only read the text
// and let the guard drop it.
uint8_t* FromString(uint32_t to, RefString* record, uint8_t* sp, VMContext* context)
{
    // A value or a string item takes the record's reference.
    if (to == VM_TYPE_VARIABLE) {
        RValue value;
        value.str = record;
        value.flags = 0;
        value.kind = VALUE_STRING;
        return VM_PushValue(sp, &value);
    }
    if (to == VM_TYPE_STRING || to == VM_TYPE_DEBUG_STRING) return VM_PushItem(sp, record);
    const char* text = VM_StringText(record);
    bool failed = false;
    // Otherwise it goes when the conversion ends, also by a report that throws.
    VMTyped held;
    held.kind = VMTypedKind::String;
    held.s = record;
    const VMTypedPairGuard guard{&held, &held};
    switch (to) {
    case VM_TYPE_DOUBLE: sp = VM_PushItem<double>(sp, String_ToRealChecked(text, true, &failed)); break;
    case VM_TYPE_FLOAT:
        sp = VM_PushItem<float>(sp, static_cast<float>(String_ToRealChecked(text, true, &failed)));
        break;
    // Parsed as 64 bits and then narrowed, so only the low 32 bits of a larger number stay.
    case VM_TYPE_INT32: sp = VM_PushItem<int32_t>(sp, static_cast<int32_t>(String_ToInt64(text, true, &failed))); break;
    case VM_TYPE_INT64: sp = VM_PushItem<int64_t>(sp, String_ToInt64(text, true, &failed)); break;
    case VM_TYPE_BOOL: sp = PushBool(sp, String_ToBool(text, true, &failed)); break;
    default: VM_Error(context, "DoConv :: Execution Error"); break;
    }
    return sp;
}

// Releases the value when the conversion ends, also by a report that throws.
struct ValueRelease {
    RValue* value;
    ~ValueRelease() { RValue_Release(value); }
};

// Takes over the value, with sp already past its 16 bytes. The kind is checked first, then each
// path either moves the value's reference to the new item or releases it once.
uint8_t* FromVariable(uint32_t to, RValue* value, uint8_t* sp, VMContext* context)
{
    const uint32_t kind = RValue_Kind(value);
    const char* error = nullptr;
    if (kind == VALUE_UNSET)
        error = "DoConv :1: Could not find variable";
    else if (kind == VALUE_ARRAY)
        error = "DoConv :1: illegal array use";
    else if (kind == VALUE_UNDEFINED || kind == VALUE_NULL)
        error = "DoConv :1: illegal undefined/null use";
    else if (kind != VALUE_REAL && kind != VALUE_STRING && kind != VALUE_INT32 && kind != VALUE_INT64 &&
             kind != VALUE_BOOL && kind != VALUE_PTR && kind != VALUE_OBJECT && kind != VALUE_REF)
        error = "DoConv :1: Malformed variable";
    if (error == nullptr && to == VM_TYPE_STRING && kind == VALUE_STRING) {
        // A string value is taken unchanged: its reference moves to the item.
        RefString* record = value->str != nullptr ? value->str : VM_NewString("");
        return VM_PushItem(sp, record);
    }
    // The guard below is not set up yet, so the value is released by hand, and before the report,
    // which may throw.
    if (error != nullptr) {
        RValue_Release(value);
        VM_Error(context, "%s", error);
        return sp;
    }
    // Must stay below the string move and the error path: set up earlier, it would release a
    // reference already handed on or dropped.
    const ValueRelease release{value};
    switch (to) {
    case VM_TYPE_DOUBLE: sp = VM_PushItem<double>(sp, Arg_GetReal(value, 0)); break;
    case VM_TYPE_FLOAT: sp = VM_PushItem<float>(sp, Arg_GetFloat(value, 0)); break;
    case VM_TYPE_INT32: sp = VM_PushItem<int32_t>(sp, Arg_GetInt32(value, 0)); break;
    case VM_TYPE_INT64: sp = VM_PushItem<int64_t>(sp, Arg_GetInt64(value, 0)); break;
    case VM_TYPE_BOOL:
        // Text is parsed for its truth just as FromString does it, so a string gives the same
        // answer as an item or inside a value.
        if (kind == VALUE_STRING) {
            bool failed = false;
            sp = PushBool(sp, String_ToBool(RValue_GetStringOrEmpty(value), true, &failed));
        } else {
            sp = PushBool(sp, Arg_GetBool(value, 0));
        }
        break;
    // The new record is made while the value still lives; the guard releases it only on return.
    case VM_TYPE_STRING: sp = VM_PushItem(sp, VM_NewString(Arg_GetString(value, 0))); break;
    default: VM_Error(context, "DoConv :: Execution Error"); break;
    }
    return sp;
}

}  // namespace

// Replaces the top item by its converted form. Either of the two low mode bits selects the script
// language's truth or number conversion; without them the pair of types in the word picks a helper
// by source type. Each helper gets sp already moved past the source, whose contents were read
// beforehand because the result may overwrite them.
VM_HANDLER(DoConv)
{
    (void)operand;
    const uint32_t mode = VM_Mode(word);
    if ((mode & 3) != 0) {
        RValue value;
        RValue_InitUndefined(&value);
        sp = VM_ReadOperand(&value, VM_Type1(word), sp);
        // A value that isn't set still leaves one item, undefined, in place of the operand.
        if (!VM_RequireSet(&value, "could not find lhs variable on conv")) {
            RValue_Release(&value);
            return VM_PushUndefined(sp);
        }
        // Bit 0 is tested first, so a mode with both bits set gives a truth, not a number.
        if ((mode & 1) != 0) {
            const bool truth = JS_ToBoolean(&value);
            RValue_Release(&value);
            return PushBool(sp, truth);
        }
        double number = 0.0;
        const bool ok = VM_ValueToNumber(&value, &number, "DoConv - could not convert expr to a number");
        RValue_Release(&value);
        return ok ? VM_PushReal(sp, number) : VM_PushUndefined(sp);
    }
    const uint32_t from = VM_Type1(word);
    const uint32_t to = VM_Type2(word);
    switch (from) {
    // The step matches the item's width: a double takes 8 bytes and a float 4. A float turned into
    // a double therefore ends 4 bytes lower than it began.
    case VM_TYPE_DOUBLE: return FromNumber(to, from, VM_Peek<double>(sp), 0, sp + 8, context);
    case VM_TYPE_FLOAT: return FromNumber(to, from, VM_Peek<float>(sp), 0, sp + 4, context);
    case VM_TYPE_INT32:
    case VM_TYPE_BOOL: return FromNumber(to, from, 0.0, VM_Peek<int32_t>(sp), sp + 4, context);
    case VM_TYPE_INT64: return FromNumber(to, from, 0.0, VM_Peek<int64_t>(sp), sp + 8, context);
    case VM_TYPE_VARIABLE: {
        // The value's reference passes to FromVariable, so nothing here may release it.
        RValue value = VM_ValueAt(sp);
        return FromVariable(to, &value, sp + 16, context);
    }
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: {
        RefString* record = VM_Peek<RefString*>(sp);
        // A null item counts as empty text. It gets a record of its own because FromString
        // consumes one.
        return FromString(to, record != nullptr ? record : VM_NewString(""), sp + 8, context);
    }
    default: VM_Error(context, "DoConv :: Execution Error"); return sp + VM_StackWidth(from);
    }
}

// Handles one fixed pair of types without looking at the word, so it must be chosen only when the
// top item is a 4-byte integer. The integer widens to a double without loss.
VM_HANDLER(DoConvIntToVar)
{
    (void)word;
    (void)operand;
    (void)context;
    const int32_t integer = VM_Peek<int32_t>(sp);
    return VM_PushReal(sp + 4, integer);
}
