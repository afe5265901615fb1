/*
 * Builds the Object prototype as an extensible struct on the first call and returns the same
 * pointer afterwards.
 */
#include "runner/core/object_prototypes.h"

#include "runner/core/gc.h"
#include "runner/core/object_base.h"
#include "runner/core/struct_building.h"

namespace {
OVObjectBase* s_pObjectPrototype = nullptr;
}  // namespace

OVObjectBase* JS_CreateObjectPrototype()
{
    if (s_pObjectPrototype == nullptr) {
        RValue prototype;
        RValue_SetNewStruct(&prototype);
        s_pObjectPrototype = prototype.obj;
        s_pObjectPrototype->m_pClassName = "Object";
        s_pObjectPrototype->m_objectKind = OBJECT_KIND_NATIVE_PROTOTYPE;
        s_pObjectPrototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
        // The static pointer alone does not keep the struct alive, so it is rooted before it is
        // returned.
        GC_AddRoot(s_pObjectPrototype);
    }
    return s_pObjectPrototype;
}
