#include "runner/core/object/script_ref.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/object_runtime_text.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/struct_building.h"

namespace {
OVObjectBase* s_pMethodPrototype = nullptr;
}  // namespace

OVObjectBase* Method_GetPrototype()
{
    if (s_pMethodPrototype == nullptr) {
        RValue prototype;
        RValue_SetNewStruct(&prototype);
        s_pMethodPrototype = prototype.obj;
        s_pMethodPrototype->m_pClassName = "[[Method]]";
        s_pMethodPrototype->m_objectKind = OBJECT_KIND_NATIVE_PROTOTYPE;
        s_pMethodPrototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
        // The default hooks let members of method objects be found by name
        // through their prototype, as they are on every other object.
        Object_SetDefaultHooks(s_pMethodPrototype);
        GC_AddStaticRoot(&s_pMethodPrototype);
        // Made only now that the static is set: the function is itself a
        // method object, whose constructor asks for this prototype.
        OVObjectBase_SetMemberObject(s_pMethodPrototype, "toString",
                                     JS_CreateNativeFunction(Method_ToStringBuiltin, 0, false),
                                     MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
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
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void CScriptRef::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    delete this;
}
