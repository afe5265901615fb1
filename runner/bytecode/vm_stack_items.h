// The machine's stack items: untyped bytes whose width each instruction knows
// from its type nibbles. Items of a variable are whole values that own their
// references; string items own one reference to their RefString.
#pragma once

#include <cstdint>
#include <cstring>

#include "runner/bytecode/vm_format.h"
#include "runner/core/value/value.h"

// The bytes an item of the type takes on the stack.
inline int32_t VM_StackWidth(uint32_t type)
{
    static constexpr int32_t widths[16] = {8, 4, 4, 8, 4, 16, 8, 8, 0, 0, 0, 0, 0, 0, 0, 4};
    return widths[type & 0xf];
}

template <typename T>
inline T VM_Peek(const uint8_t* sp)
{
    T item;
    std::memcpy(&item, sp, sizeof(T));
    return item;
}

template <typename T>
inline uint8_t* VM_PushItem(uint8_t* sp, T item)
{
    sp -= sizeof(T);
    std::memcpy(sp, &item, sizeof(T));
    return sp;
}

// Items lie where the items before them leave them, on 4-byte boundaries:
// whole values are read and written as bytes.
inline RValue VM_ValueAt(const uint8_t* sp)
{
    RValue value;
    std::memcpy(&value, sp, sizeof value);
    return value;
}
inline uint8_t* VM_PutValue(uint8_t* sp, const RValue& value)
{
    std::memcpy(sp, &value, sizeof value);
    return sp;
}

// Releases the item of the type on top and returns the stack pointer past it.
uint8_t* VM_DropItem(uint8_t* sp, uint32_t type);

// A typed item as a whole value (raw storage): numbers become reals, a
// boolean a bool value, a variable is copied as it is (its references move
// with it), a string a string value holding the same record; undefined takes
// no bytes. Other types leave the value as it was and pass their width of
// the stack, as the typed forms and the stack check do. Returns the stack
// pointer past the item.
uint8_t* VM_ReadOperand(RValue* destination, uint32_t type, uint8_t* sp);

// A new string record holding a copy of the text, with one reference.
RefString* VM_NewString(const char* text);
inline const char* VM_StringText(const RefString* record)
{
    return record != nullptr && record->m_pText != nullptr ? record->m_pText : "";
}
inline void VM_ReleaseString(RefString* record)
{
    if (record != nullptr) record->Release();
}
