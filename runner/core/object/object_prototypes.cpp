/*
 * Builds the runtime's plain objects and native function objects and answers instance tests by
 * walking prototype chains. Objects from JS_NewObject share one prototype, made on first demand
 * and registered as a static root. An instance test compares the links of a value's chain with the
 * object in the function's member 0, which Method_PrepareConstructor fills from the constructor's
 * statics.
 */
#include "runner/core/object/object_prototypes.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_runtime_text.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"

namespace {

OVObjectBase* s_pObjectPrototype = nullptr;

// Members the runtime defines on its own objects: configurable and writable.
constexpr uint32_t PROTOTYPE_MEMBER_FLAGS = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;
constexpr int32_t PROTOTYPE_MEMBER = 0;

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
        Object_SetDefaultHooks(s_pObjectPrototype);
        // Rooted before the toString function is allocated, so a root already holds the prototype
        // when that allocation happens.
        GC_AddStaticRoot(&s_pObjectPrototype);
        OVObjectBase_SetMemberObject(s_pObjectPrototype, "toString",
                                     JS_CreateNativeFunction(Struct_ToStringBuiltin, 0, false), PROTOTYPE_MEMBER_FLAGS);
    }
    return s_pObjectPrototype;
}

void JS_NewObject(RValue* result, OVObjectBase* /*function*/, CInstance* /*other*/, int32_t /*argc*/, RValue* /*args*/)
{
    OVObjectBase* prototype = JS_CreateObjectPrototype();
    RValue_SetNewStruct(result);
    OVObjectBase* object = result->obj;
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    object->m_pClassName = "Object";
    Object_SetDefaultHooks(object);
    object->m_pPrototype = prototype;
    // The prototype link is stored straight into the field, so the collector is told of the new
    // reference here.
    GC_WriteBarrier(object, prototype);
}

CScriptRef* JS_CreateNativeFunction(BuiltinRoutine routine, int32_t arity, bool isConstructor)
{
    auto* function = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
    function->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    function->m_pClassName = "Function";
    Object_SetDefaultHooks(function);
    function->m_pNativeRoutine = routine;
    function->m_nativeArgumentCount = arity;
    function->m_instanceTest = Function_HasInstance;
    if (isConstructor) function->m_construct = JS_NewObject;
    OVObjectBase_SetMemberReal(function, "length", arity, 0);
    return function;
}

int32_t Function_HasInstance(OVObjectBase* function, const RValue* value)
{
    // Tested before the function's own member, so a non-object gives 0 even when the function has
    // no prototype object.
    if (value->kind != VALUE_OBJECT || value->obj == nullptr) return 0;
    const RValue* member = OVObjectBase_FindOwnVar(function, PROTOTYPE_MEMBER);
    if (member == nullptr || member->kind != VALUE_OBJECT || member->obj == nullptr) return 2;
    // The walk starts at the value's prototype, not at the value: for a chain A to B to C, A
    // matches a function holding B or C, but not one holding A.
    for (const OVObjectBase* prototype = value->obj->m_pPrototype; prototype != nullptr;
         prototype = prototype->m_pPrototype)
        if (prototype == member->obj) return 1;
    return 0;
}

void Method_PrepareConstructor(CScriptRef* constructor)
{
    if (constructor->m_pStatics == nullptr) return;
    RValue* member = OVObjectBase_GetOrCreateVar(constructor, PROTOTYPE_MEMBER);
    // A second call finds the statics already in place and leaves the member alone; other content
    // is released before it is overwritten.
    if (member->kind != VALUE_OBJECT || member->obj != constructor->m_pStatics) {
        RValue_Release(member);
        RValue_InitObject(member, constructor->m_pStatics);
        member->flags = 0;
        GC_WriteBarrier(constructor, constructor->m_pStatics);
    }
    if (constructor->m_instanceTest == nullptr) constructor->m_instanceTest = Function_HasInstance;
}
