/*
 * Takes typed items off the machine's stack, either releasing what they own or turning them into
 * whole values. The low type nibble selects both the reading and the distance the stack pointer
 * moves up. Reading a variable or string hands its reference to the destination, so an item is
 * either dropped or read, not both.
 */
#include "runner/bytecode/vm_stack_items.h"

uint8_t* VM_DropItem(uint8_t* sp, uint32_t type)
{
    switch (type & 0xf) {
    case VM_TYPE_VARIABLE: {
        RValue value = VM_ValueAt(sp);
        RValue_Release(&value);
        break;
    }
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING: VM_ReleaseString(VM_Peek<RefString*>(sp)); break;
    default: break;
    }
    return sp + VM_StackWidth(type);
}

uint8_t* VM_ReadOperand(RValue* destination, uint32_t type, uint8_t* sp)
{
    switch (type & 0xf) {
    case VM_TYPE_DOUBLE: RValue_InitReal(destination, VM_Peek<double>(sp)); return sp + 8;
    case VM_TYPE_FLOAT: RValue_InitReal(destination, VM_Peek<float>(sp)); return sp + 4;
    case VM_TYPE_INT32: RValue_InitReal(destination, VM_Peek<int32_t>(sp)); return sp + 4;
    case VM_TYPE_INT64: RValue_InitReal(destination, static_cast<double>(VM_Peek<int64_t>(sp))); return sp + 8;
    case VM_TYPE_BOOL:
        RValue_InitReal(destination, VM_Peek<int32_t>(sp) != 0 ? 1.0 : 0.0);
        // Set after RValue_InitReal, which would otherwise leave the value a real; a stored 7
        // becomes 1.0 of the bool kind.
        destination->kind = VALUE_BOOL;
        return sp + 4;
    case VM_TYPE_VARIABLE: std::memcpy(destination, sp, sizeof(RValue)); return sp + 16;
    case VM_TYPE_STRING:
    case VM_TYPE_DEBUG_STRING:
        destination->str = VM_Peek<RefString*>(sp);
        destination->flags = 0;
        destination->kind = VALUE_STRING;
        return sp + 8;
    case VM_TYPE_UNDEFINED: RValue_InitUndefined(destination); return sp;
    // The destination is not written here, so callers initialise it first.
    default: return sp + VM_StackWidth(type);
    }
}

RefString* VM_NewString(const char* text)
{
    RValue value;
    // The local value is not released: its single reference passes to the caller.
    RValue_InitString(&value, text != nullptr ? text : "");
    return value.str;
}
