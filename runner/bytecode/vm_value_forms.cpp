/*
 * Reads operands as whole values, checks and converts them, and pushes whole values back for the
 * script-language forms. Operands are first popped into initialised values, then checked with
 * VM_RequireSet before a conversion. The pushes copy 16 bytes without adding references.
 */
#include "runner/bytecode/vm_value_forms.h"

#include <cstring>

#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_runtime_exceptions.h"
#include "runner/core/value/js_conversions.h"

// Undefined from the start, so the destructor can release both sides even if a read left one
// untouched.
VMValuePair::VMValuePair()
{
    RValue_InitUndefined(&left);
    RValue_InitUndefined(&right);
}

VMValuePair::~VMValuePair()
{
    RValue_Release(&left);
    RValue_Release(&right);
}

uint8_t* VM_PopValuePair(uint32_t word, uint8_t* sp, VMValuePair* pair)
{
    // The right operand lies on top, so it must come off before the left is reachable.
    sp = VM_ReadOperand(&pair->right, VM_Type1(word), sp);
    return VM_ReadOperand(&pair->left, VM_Type2(word), sp);
}

bool VM_RequireSet(const RValue* value, const char* text)
{
    if (RValue_Kind(value) != VALUE_UNSET) return true;
    JS_ThrowReferenceError(text);
    return false;
}

bool VM_ValueToNumber(const RValue* value, double* out, const char* failure)
{
    RValue number;
    RValue_InitUndefined(&number);
    const int32_t status = JS_ToNumber(&number, value);
    // The pending exception already describes the failure, so no second report is made; out stays
    // unwritten on both failure paths.
    if (status == JS_EXCEPTION_PENDING) return false;
    if (status != JS_DONE) {
        Error_Show("%s", failure);
        return false;
    }
    // The conversion may answer with an integer kind, whose bits must not be read as a double.
    switch (RValue_Kind(&number)) {
    case VALUE_INT64: *out = static_cast<double>(number.v64); break;
    case VALUE_INT32: *out = number.v32; break;
    default: *out = number.real; break;
    }
    RValue_Release(&number);
    return true;
}

uint8_t* VM_PushReal(uint8_t* sp, double real)
{
    RValue value;
    value.flags = 0;
    RValue_InitReal(&value, real);
    return VM_PutValue(sp - 16, value);
}

uint8_t* VM_PushUndefined(uint8_t* sp)
{
    RValue value;
    RValue_InitUndefined(&value);
    return VM_PutValue(sp - 16, value);
}

// The caller must not release the value afterwards, as its reference now belongs to the stack.
uint8_t* VM_PushValue(uint8_t* sp, const RValue* value)
{
    sp -= 16;
    std::memcpy(sp, value, sizeof(RValue));
    return sp;
}
