// The extended instructions other than the breakpoint: the index check,
// array element access in steps (pushac, pushaf, popaf) with the owner
// tokens, the statics markers, the nullish test and asset references.
#include <cstring>

#include "runner/bytecode/vm_context.h"
#include "runner/bytecode/vm_handlers.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_value_forms.h"
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/array/indexed_access.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/script/code.h"
#include "runner/script/script_lookup.h"

namespace {

constexpr int32_t kMaxArrayIndex = 32000;
constexpr int32_t kStaticsMarker = 99999;

// The array-access register: the owner of the array pushac reached last,
// whose collector context popaf stores under, and its saved copy. The
// frame's owner token (g_CurrentArrayOwner) is another thing.
OVObjectBase* s_arrayOwner = nullptr;
OVObjectBase* s_savedArrayOwner = nullptr;

uint8_t* PushInt(uint8_t* sp, int32_t value) { return VM_PushItem<int32_t>(sp, value); }

// The element a pointer value left by pushac refers to, or the array value itself.
RValue* ArraySource(RValue* value)
{
    if (RValue_Kind(value) == VALUE_PTR && value->ptr != nullptr) return static_cast<RValue*>(value->ptr);
    return value;
}

uint8_t* PushArrayElement(uint8_t* sp)
{
    const int32_t index = VM_Peek<int32_t>(sp);
    sp += 4;
    RValue holder = VM_ValueAt(sp);
    RValue element;
    RValue_InitUndefined(&element);
    IndexOutOfRange_Clear();
    if (!Value_GetIndexed(&element, ArraySource(&holder), nullptr, index, false, false) && g_IndexOutOfRange.flag)
        Error_Show("Variable Index [%d] out of range [%d]", g_IndexOutOfRange.index, g_IndexOutOfRange.length);
    if (RValue_Kind(&element) == VALUE_UNSET) RValue_InitUndefined(&element);
    if (RValue_Kind(&holder) != VALUE_PTR) RValue_Release(&holder);
    return VM_PutValue(sp, element);
}

uint8_t* PopArrayElement(uint8_t* sp)
{
    const int32_t index = VM_Peek<int32_t>(sp);
    RValue pointer = VM_ValueAt(sp + 4);
    RValue value = VM_ValueAt(sp + 20);
    sp += 36;
    if (RValue_Kind(&pointer) != VALUE_PTR || pointer.ptr == nullptr) {
        RValue_Release(&pointer);
        RValue_Release(&value);
        Error_Show("Array setup incorrect");
        return sp;
    }
    IndexOutOfRange_Clear();
    {
        GCContextScope collector(s_arrayOwner);
        Value_SetIndexed(static_cast<RValue*>(pointer.ptr), &value, nullptr, index);
    }
    s_arrayOwner = nullptr;
    RValue_Release(&value);
    if (g_IndexOutOfRange.flag)
        Error_Show("Variable Index [%d] out of range [%d]", g_IndexOutOfRange.index, g_IndexOutOfRange.length);
    return sp;
}

uint8_t* PushArrayContainer(uint8_t* sp)
{
    const int32_t index = VM_Peek<int32_t>(sp);
    sp += 4;
    RValue holder = VM_ValueAt(sp);
    RValue* source = ArraySource(&holder);
    if (RValue_Kind(source) != VALUE_ARRAY || source->arr == nullptr) {
        Error_Show("variable is not an array");
        return sp;
    }
    RefArray* array = source->arr;
    if (array->m_ownerTag == 0) array->m_ownerTag = g_CurrentArrayOwner;
    if (index < 0) {
        Error_Show("Variable Index [%d] out of range [%d]", index, array->m_length);
        return sp;
    }
    if (index >= array->m_length) Array_GrowToInclude(array, index);
    RValue* element = RefArray_Element(array, index);
    if (RValue_Kind(element) != VALUE_ARRAY) {
        // The outer array may be older than the new row: the barrier keeps a
        // young or finishing collection from freeing the row it now holds.
        Array_ReplaceWithNew(element, array->m_pOwner);
    }
    s_arrayOwner = array->m_pOwner;
    if (RValue_Kind(&holder) != VALUE_PTR) RValue_Release(&holder);
    RValue pointer;
    RValue_InitUndefined(&pointer);
    pointer.ptr = element;
    pointer.kind = VALUE_PTR;
    pointer.flags = 0;
    return VM_PutValue(sp, pointer);
}

// The running unit's statics: its script's when the script has them
// already, else made here with the unit's name as class name and kept as the
// script's own too, so that both are one object.
OVObjectBase* Statics(VMContext* context)
{
    CCode* code = context->code;
    if (code == nullptr) return nullptr;
    if (code->m_pStatics != nullptr) return code->m_pStatics;
    const CScript* script = Script_FindByCode(code->m_codeIndex);
    const bool made = script == nullptr || CScript_GetPrototype(script) == nullptr;
    OVObjectBase* statics = Code_GetStatics(code);
    if (made) statics->m_pClassName = code->m_pName;
    return statics;
}

}  // namespace

VM_HANDLER(DoExtended)
{
    switch (word & 0xffff) {
    case VM_EXT_CHKINDEX: {
        const int32_t index = VM_Peek<int32_t>(sp);
        if (index < 0) VM_Error(context, "Array index must be positive");
        else if (index >= kMaxArrayIndex) VM_Error(context, "Array index must be < %d", kMaxArrayIndex);
        return sp;
    }
    case VM_EXT_PUSHAF: return PushArrayElement(sp);
    case VM_EXT_POPAF: return PopArrayElement(sp);
    case VM_EXT_PUSHAC: return PushArrayContainer(sp);
    case VM_EXT_SETOWNER:
        g_CurrentArrayOwner = static_cast<uint64_t>(static_cast<int64_t>(VM_Peek<int32_t>(sp)));
        return sp + 4;
    case VM_EXT_ISSTATICOK: {
        OVObjectBase* statics = Statics(context);
        const RValue* marker = statics != nullptr ? VariableCell_Find(statics, kStaticsMarker) : nullptr;
        return PushInt(sp, marker != nullptr && RValue_Kind(marker) != VALUE_UNSET ? 1 : 0);
    }
    case VM_EXT_SETSTATIC: {
        if (OVObjectBase* statics = Statics(context)) {
            RValue* marker = VariableCell_GetOrCreate(statics, kStaticsMarker);
            RValue_Release(marker);
            RValue_InitReal(marker, 1.0);
        }
        return sp;
    }
    case VM_EXT_SAVEAREF: s_savedArrayOwner = s_arrayOwner; return sp;
    case VM_EXT_RESTOREAREF:
        s_arrayOwner = s_savedArrayOwner;
        s_savedArrayOwner = nullptr;
        return sp;
    case VM_EXT_ISNULLISH: {
        const RValue top = VM_ValueAt(sp);
        const uint32_t kind = RValue_Kind(&top);
        const bool nullish = kind == VALUE_UNDEFINED || (kind == VALUE_PTR && top.ptr == nullptr);
        return PushInt(sp, nullish ? 1 : 0);
    }
    case VM_EXT_PUSHREF: {
        uint32_t packed = 0;
        if (VM_HasOperand(word)) std::memcpy(&packed, operand, 4);
        const uint32_t kind = packed >> 24;
        const uint32_t typeCode = kind == 14 ? 0x4000001u : 0x1000000u + kind;
        RValue reference;
        RValue_InitRefTyped(&reference, typeCode, static_cast<int32_t>(packed & 0xffffff));
        return VM_PushValue(sp, &reference);
    }
    default: VM_Error(context, "Unhandled break instruction %08x", word & 0xffff); return sp;
    }
}
