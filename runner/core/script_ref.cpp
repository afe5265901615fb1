/*
 * Manages the life of method values: construction registers each with the object base and links it
 * to one shared prototype, and two ways of freeing end in the same destructor.
 */
#include "runner/core/script_ref.h"

#include "runner/core/gc.h"

namespace {
OVObjectBase* s_pMethodPrototype = nullptr;
}  // namespace

OVObjectBase* Method_GetPrototype()
{
    if (s_pMethodPrototype == nullptr) {
        s_pMethodPrototype = OVObjectBase_Alloc(g_DefaultSlotCount, VALUE_UNSET, OBJECT_KIND_NATIVE_PROTOTYPE, false);
        s_pMethodPrototype->m_pClassName = "[[Method]]";
        // Rooted so that the cached pointer outlives collections.
        GC_AddRoot(s_pMethodPrototype);
    }
    return s_pMethodPrototype;
}

CScriptRef::CScriptRef(int32_t slotCount, uint32_t defaultKind) : OVObjectBase(slotCount, defaultKind)
{
    m_objectKind = OBJECT_KIND_METHOD;
    RValue_InitUnset(&m_scope);
    m_scope.flags = 0;
    RValue_InitUnset(&m_boundSelf);
    m_boundSelf.flags = 0;
    OVObjectBase_Register(this);
    // The prototype is a plain object, not a CScriptRef, so making it here cannot recurse.
    m_pPrototype = Method_GetPrototype();
}

CScriptRef::~CScriptRef()
{
    RValue_Release(&m_scope);
    RValue_Release(&m_boundSelf);
}

void CScriptRef::Free(bool keepMap)
{
    PreFree();
    // Variables go first, while the object still exists; the destructor then releases scope and
    // bound self.
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void CScriptRef::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}
