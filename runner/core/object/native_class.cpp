/*
 * Gives an engine object its class name, default hooks and a prototype shared by the whole class.
 * The first call with an empty holder builds that prototype from the property rows and stores it;
 * later calls with the same holder only link to it, so their rows and prototype class name are
 * ignored.
 */
#include "runner/core/object/native_class.h"

#include "runner/core/gc/gc.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/properties.h"
#include "runner/core/object/property_object.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/variable_names.h"

namespace {

OVObjectBase* MakePrototype(const char* className, const NativePropertyRow* properties, int32_t propertyCount)
{
    RValue value;
    RValue_SetNewStruct(&value);
    OVObjectBase* prototype = value.obj;
    prototype->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    prototype->m_pPrototype = JS_CreateObjectPrototype();
    prototype->m_pClassName = className;
    prototype->m_objectKind = OBJECT_KIND_NATIVE_PROTOTYPE;
    Object_SetDefaultHooks(prototype);
    for (int32_t i = 0; i < propertyCount; ++i) {
        const NativePropertyRow& row = properties[i];
        // A name that is already a built-in variable keeps the built-in's id, so that lookups by
        // that id reach this property. Other names get an instance variable id.
        const int32_t builtin = Variable_FindBuiltin(row.name);
        const int32_t id = builtin >= 0 ? builtin : Variable_InstanceIdByName(prototype, row.name);
        OVObjectBase* property = Property_Create(nullptr, row.getter, row.setter);
        RValue* cell = OVObjectBase_GetOrCreateSlotValue(prototype, id);
        // The cell may already hold a value: two rows with the same name share one cell, and the
        // later row wins.
        RValue_Release(cell);
        RValue_InitObject(cell, property);
        cell->flags = 0;
        GC_WriteBarrier(prototype, property);
    }
    // The prototype must survive while no object of the class exists, so it is rooted itself and
    // does not depend on being referenced.
    GC_AddRoot(prototype);
    return prototype;
}

}  // namespace

void OVObjectBase_MakeNativeClass(OVObjectBase* object, OVObjectBase** prototypeHolder, const char* className,
                                  const char* prototypeClassName, const NativePropertyRow* properties,
                                  int32_t propertyCount)
{
    object->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    Object_SetDefaultHooks(object);
    object->m_pClassName = className;
    // Without a holder the object keeps the prototype it has, and the property rows are not used.
    if (prototypeHolder == nullptr) return;
    if (*prototypeHolder == nullptr) {
        *prototypeHolder = MakePrototype(prototypeClassName, properties, propertyCount);
        // The run's end frees every object: the holder is emptied with it, so
        // that the next game (a game change) makes its own prototype.
        GC_AddStaticRoot(prototypeHolder);
    }
    object->m_pPrototype = *prototypeHolder;
    GC_WriteBarrier(object, object->m_pPrototype);
}
