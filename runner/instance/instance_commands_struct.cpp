// The initial values of a new instance: the members of a struct copied in.
#include "runner/core/gc/gc.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/method_call.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_variable_write.h"

namespace {

// A new method object like the given one, bound to self.
CScriptRef* CopyMethodBoundTo(const CScriptRef* method, OVObjectBase* self)
{
    auto* copy = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    // The script, routines and name are copied as pointers, so both methods run the same code.
    copy->m_pScript = method->m_pScript;
    copy->m_pNativeRoutine = method->m_pNativeRoutine;
    copy->m_nativeArgumentCount = method->m_nativeArgumentCount;
    copy->m_pCompiledRoutine = method->m_pCompiledRoutine;
    copy->m_instanceTest = method->m_instanceTest;
    copy->m_construct = method->m_construct;
    copy->m_pName = method->m_pName;
    // Only the constructor bit comes from the method; the other flags stay those of the new
    // object.
    copy->m_flags = (copy->m_flags & ~OBJECT_FLAG_CONSTRUCTOR) | (method->m_flags & OBJECT_FLAG_CONSTRUCTOR);
    copy->m_pPrototype = method->m_pPrototype;
    // Each object reference stored in the copy is followed by a write barrier, so the collector
    // learns of the new link.
    GC_WriteBarrier(copy, copy->m_pPrototype);
    copy->m_pStatics = method->m_pStatics;
    GC_WriteBarrier(copy, copy->m_pStatics);
    {
        GCContextScope context(copy);
        RValue_CopyConstruct(&copy->m_scope, &method->m_scope);
    }
    // The one deliberate difference from the source: the new self replaces the bound one.
    RValue_InitObject(&copy->m_boundSelf, self);
    GC_WriteBarrier(copy, self);
    return copy;
}

// The instance's own value of the variable holds a method of the struct.
CScriptRef* MethodBoundToStruct(CInstance* instance, int32_t id, const OVObjectBase* initialValues)
{
    // Looks at what the instance really holds after the write. A member that did not become its
    // own variable gives null and is not rebound.
    const RValue* stored = OVObjectBase_FindOwnVar(instance, id);
    if (stored == nullptr || stored->kind != VALUE_OBJECT || !OVObjectBase_IsMethod(stored->obj)) return nullptr;
    auto* method = static_cast<CScriptRef*>(stored->obj);
    // Methods bound to anything other than this struct keep their self.
    const bool bound = method->m_boundSelf.kind == VALUE_OBJECT && method->m_boundSelf.obj == initialValues;
    return bound ? method : nullptr;
}

}  // namespace

// Copies each member, then gives the instance its own copy of methods bound to the struct. A null
// struct, or one without members, changes nothing.
void Instance_ApplyStruct(CInstance* instance, OVObjectBase* initialValues)
{
    if (initialValues == nullptr || initialValues->m_pVariables == nullptr) return;
    GCContextScope context(instance);
    initialValues->m_pVariables->ForEach([&](int32_t id, RValue* value) {
        // A refused write ends the work for this member only; the others are still copied.
        if (!Variable_SetOnObject(instance, id, ARRAY_INDEX_NO_INDEX, value)) return;
        CScriptRef* method = MethodBoundToStruct(instance, id, initialValues);
        if (method == nullptr) return;
        RValue copy;
        RValue_InitObject(&copy, CopyMethodBoundTo(method, instance));
        copy.flags = 0;
        // This second write replaces the struct's method, stored just above, with the copy; the
        // local value is then released.
        Variable_SetOnObject(instance, id, ARRAY_INDEX_NO_INDEX, &copy);
        RValue_Release(&copy);
        // The struct's own method now acts on the instance as well.
        method->m_boundSelf.obj = instance;
        GC_WriteBarrier(method, instance);
    });
}
