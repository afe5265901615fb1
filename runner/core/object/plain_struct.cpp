/*
 * Turns the object in a value into a plain script struct and supplies the one prototype such
 * structs share. Struct_InitObject sets class, hooks and prototype link, and the first call builds
 * the prototype, whose "toString" member gives structs their default text.
 */
#include "runner/core/object/plain_struct.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/object_runtime_text.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"

namespace {
OVObjectBase* s_pStructPrototype = nullptr;
}  // namespace

OVObjectBase* Struct_GetPrototype()
{
    if (s_pStructPrototype == nullptr) {
        RValue prototype;
        RValue_SetNewStruct(&prototype);
        s_pStructPrototype = prototype.obj;
        s_pStructPrototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
        // Ends the chain, so that walks along prototypes stop here.
        s_pStructPrototype->m_pPrototype = nullptr;
        s_pStructPrototype->m_pClassName = "___struct___";
        s_pStructPrototype->m_objectKind = OBJECT_KIND_NATIVE_PROTOTYPE;
        OVObjectBase_SetMemberObject(s_pStructPrototype, "toString",
                                     JS_CreateNativeFunction(Struct_ToStringBuiltin, 0, false),
                                     MEMBER_CONFIGURABLE | MEMBER_WRITABLE);
        s_pStructPrototype->m_getHook = Object_DefaultGetHook;
        GC_AddStaticRoot(&s_pStructPrototype);
    }
    return s_pStructPrototype;
}

// The value must already hold an object; neither its kind nor a null pointer is checked.
void Struct_InitObject(RValue* value)
{
    OVObjectBase* object = value->obj;
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_pClassName = "Object";
    Object_SetDefaultHooks(object);
    object->m_pPrototype = Struct_GetPrototype();
    // Needed because the prototype link was written directly.
    GC_WriteBarrier(object, object->m_pPrototype);
}
