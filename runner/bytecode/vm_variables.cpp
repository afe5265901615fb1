// The reference word, the argument family, locals and enclosing scopes, and
// the names messages show.
#include "runner/bytecode/vm_variables.h"

#include "runner/bytecode/vm_format.h"
#include "runner/bytecode/vm_frames.h"
#include "runner/bytecode/vm_stack_items.h"
#include "runner/bytecode/vm_target_hooks.h"
#include "runner/core/error/error.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_cells.h"
#include "runner/core/value/integer_arithmetic.h"
#include "runner/core/variable_names.h"
#include "runner/script/builtin_variables.h"

// The index lies nearest the stack pointer with the instance code above it, 4 bytes each, so a
// reference that takes both returns sp + 8. Without an operand the code is the word's own
// immediate, the id is -1 and nothing is taken; `lenient` and `second` then stay as the caller
// passed them.
uint8_t* VM_DecodeVariable(uint32_t word, const uint8_t* operand, uint8_t* sp, bool push, VMVariableRef* out)
{
    out->index = ARRAY_INDEX_NO_INDEX;
    if (operand == nullptr) {
        out->id = -1;
        out->code = VM_Immediate(word);
        return sp;
    }
    uint32_t reference;
    __builtin_memcpy(&reference, operand, 4);
    out->id = static_cast<int32_t>(reference & VM_VARREF_ID_MASK);
    out->lenient = (reference & VM_VARREF_LENIENT) != 0;
    const bool noIndex = (reference & VM_VARREF_NO_INDEX) != 0;
    out->second = push && noIndex && out->lenient;
    // A push with both bits set takes a 4-byte index although the word says it has none.
    // VariableReference in vm_verify.cpp counts the same bytes, so the two must change together.
    if (!noIndex || out->second) {
        out->index = VM_Peek<int32_t>(sp);
        sp += 4;
    }
    if ((reference & VM_VARREF_IMMEDIATE_TARGET) != 0) {
        out->code = VM_Immediate(word);
    } else {
        out->code = VM_Peek<int32_t>(sp);
        sp += 4;
    }
    // A code from the stack may be any number: the sum wraps as the processor adds.
    if ((reference & VM_VARREF_INSTANCE_ID) != 0) out->code = Int32_WrapAdd(out->code, VM_INSTANCE_ID_BASE);
    return sp;
}

int32_t VM_ArgumentRelativeId()
{
    static int32_t s_id = -1;
    // A failed lookup is not kept: the next call searches again.
    if (s_id < 0) s_id = BuiltinVar_Find("argument_relative");
    // The fallback leaves room to add 1 without overflow, and lies so high that the ids below it
    // count as no argument.
    return s_id < 0 ? 0x7fffffff - 16 : s_id;
}

// With `argument_relative` at 100, id 101 is `argument`, 102 is argument 0 and 105 is argument 3.
bool VM_ArgumentNumber(VMVariableRef* ref, int32_t* n)
{
    const int32_t relative = VM_ArgumentRelativeId();
    if (ref->id == relative + 1) {
        *n = ref->index;
        ref->index = ARRAY_INDEX_NO_INDEX;
        return true;
    }
    if (ref->id < relative + 1) return false;
    *n = ref->id - relative - 2;
    return true;
}

RValue* VM_LocalCell(OVObjectBase* locals, int32_t id, bool create)
{
    if (locals == nullptr || id < 0) return nullptr;
    return create ? VariableCell_GetOrCreate(locals, id) : VariableCell_Find(locals, id);
}

RValue* VM_ScopeVariable(const VMVariableRef& ref, VMContext* context, bool* reported)
{
    *reported = false;
    // The id packs two bytes: 0x0203 means two scopes out, slot 3.
    const int32_t depth = (ref.id >> 8) & 0xff;
    const int32_t slot = ref.id & 0xff;
    OVObjectBase* scope = VM_FrameLocals(context);
    for (int32_t i = 0; i < depth && scope != nullptr; ++i) scope = scope->m_pPoolPrevious;
    if (scope == nullptr) {
        VM_Error(context, "Unable to find any instance for argument scope '%d / %d'", slot, depth);
        *reported = true;
        return nullptr;
    }
    RValue* first = VariableCell_Find(scope, 0);
    // `reported` stays false here, so the caller can tell a link without an object from a missing
    // scope, whose error has been raised.
    if (first == nullptr || RValue_Kind(first) != VALUE_OBJECT || first->obj == nullptr) return nullptr;
    RValue* second = VariableCell_Find(first->obj, 1);
    if (second == nullptr || RValue_Kind(second) != VALUE_OBJECT || second->obj == nullptr) return nullptr;
    return VariableCell_GetOrCreate(second->obj, slot);
}

const char* VM_VariableName(VMContext* context, int32_t id)
{
    const char* name = Variable_NameById(context != nullptr ? context->self : nullptr, id);
    return name != nullptr ? name : "<unknown variable>";
}

// The context is read once a hook is set, so it must not be null then; VM_VariableName accepts
// null.
const char* VM_TargetName(VMContext* context, int32_t code)
{
    if (g_VMTargetHooks.targetName == nullptr) return "<unknown_object>";
    const char* name = g_VMTargetHooks.targetName(reinterpret_cast<CInstance*>(context->self),
                                                  reinterpret_cast<CInstance*>(context->other), code);
    return name != nullptr ? name : "<unknown_object>";
}
