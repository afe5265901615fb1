/*
 * Ties a weak reference to its target from both sides: the reference holds a plain pointer, and
 * the target keeps an array of the references to it. Reads of "ref" go through a property whose
 * getter is WeakRef_GetRef, so the pointer is looked up at each read.
 */
#include "runner/core/object/weak_ref.h"

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/variable_names.h"

CWeakRef::CWeakRef() : OVObjectBase(0, VALUE_UNSET)
{
    m_objectKind = OBJECT_KIND_WEAKREF;
    OVObjectBase_Register(this);

    RValue self;
    RValue_InitObject(&self, this);
    Struct_InitObject(&self);
    m_pClassName = "WeakRef";
    // With no bound self the getter runs on the weak reference it is read from; with no setter,
    // writing "ref" reports an error.
    if (IsExtensible()) OVObjectBase_SetMemberObject(this, "ref", Property_Create(nullptr, WeakRef_GetRef, nullptr), 0);
}

void CWeakRef::Free(bool keepMap)
{
    PreFree();
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void CWeakRef::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}

void CWeakRef::PreFree()
{
    if (m_pTarget != nullptr) {
        // The target must forget this reference before it is freed, or its array would keep a
        // dangling pointer.
        OVObjectBase_RemoveWeakRef(m_pTarget, this);
        m_pTarget = nullptr;
    }
    OVObjectBase::PreFree();
}

void CWeakRef_SetTarget(CWeakRef* weakRef, OVObjectBase* target)
{
    // Setting the same target again leaves its array entry alone.
    if (weakRef->m_pTarget != nullptr && weakRef->m_pTarget != target)
        OVObjectBase_RemoveWeakRef(weakRef->m_pTarget, weakRef);
    weakRef->m_pTarget = target;
}

void WeakRef_GetRef(RValue& result, CInstance* self, CInstance* /*other*/, int32_t argc, RValue* args)
{
    if (argc > 0 && RValue_Kind(&args[0]) == VALUE_INT64 && args[0].v64 != ARRAY_INDEX_NO_INDEX) {
        Error_Show("trying to index a property which is not an array");
        return;
    }
    auto* weakRef = reinterpret_cast<CWeakRef*>(self);
    if (weakRef == nullptr || weakRef->m_pTarget == nullptr) {
        RValue_InitUndefined(&result);
        return;
    }
    RValue_InitObject(&result, weakRef->m_pTarget);
    result.flags = 0;
}
