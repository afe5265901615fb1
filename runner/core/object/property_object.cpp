/*
 * Keeps a pair of native routines in the variable cells of an ordinary object and calls them when
 * a member is read or written. Both directions take the same path: fetch the routine from its
 * cell, settle which self to use, pack the index as an int64 argument and call. A missing routine
 * or self reports an error before anything is called. Property_ReadTemporary wraps the read for
 * callers that have no value of their own to fill.
 */
#include "runner/core/object/property_object.h"

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/gc/nursery.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/properties.h"
#include "runner/core/variable_names.h"

namespace {

constexpr int32_t kBoundSelfId = 0;
constexpr int32_t kGetterId = 1;
constexpr int32_t kSetterId = 2;

// A null pointer is stored as a pointer cell too; ReadPointer then gives null, the same answer as
// for a missing cell.
void StorePointer(OVObjectBase* property, int32_t id, void* pointer)
{
    RValue* cell = OVObjectBase_GetOrCreateVar(property, id);
    cell->kind = VALUE_PTR;
    cell->flags = 0;
    cell->ptr = pointer;
}

void* ReadPointer(OVObjectBase* property, int32_t id)
{
    const RValue* cell = OVObjectBase_FindOwnVar(property, id);
    return cell != nullptr && RValue_Kind(cell) == VALUE_PTR ? cell->ptr : nullptr;
}

CInstance* AsSelf(OVObjectBase* object) { return reinterpret_cast<CInstance*>(object); }

// The self a property runs with: its bound self, else the object it is read on.
OVObjectBase* CallSelf(OVObjectBase* property, OVObjectBase* self)
{
    auto* bound = static_cast<OVObjectBase*>(ReadPointer(property, kBoundSelfId));
    return bound != nullptr ? bound : self;
}

}  // namespace

OVObjectBase* Property_Create(OVObjectBase* boundSelf, BuiltinRoutine getter, BuiltinRoutine setter)
{
    OVObjectBase* property = OVObjectBase_Alloc(3, VALUE_UNSET, OBJECT_KIND_PROPERTY, false);
    property->m_pPrototype = nullptr;
    property->m_flags |= OBJECT_FLAG_EXTENSIBLE;
    property->m_pClassName = "Property";
    Object_SetDefaultHooks(property);
    StorePointer(property, kBoundSelfId, boundSelf);
    StorePointer(property, kGetterId, reinterpret_cast<void*>(getter));
    StorePointer(property, kSetterId, reinterpret_cast<void*>(setter));
    return property;
}

void Property_Get(OVObjectBase* property, OVObjectBase* self, int32_t index, RValue* out)
{
    // Leaves out untouched, so what the caller put there stays; through Property_ReadTemporary the
    // result is undefined.
    if (self != nullptr && self->m_objectKind == OBJECT_KIND_NATIVE_PROTOTYPE) return;
    auto getter = reinterpret_cast<BuiltinRoutine>(ReadPointer(property, kGetterId));
    if (getter == nullptr) {
        Error_Show("Unable to get property");
        return;
    }
    OVObjectBase* callSelf = CallSelf(property, self);
    if (callSelf == nullptr) {
        Error_Show("Dynamically bound property called with NULL self");
        return;
    }
    RValue argument;
    argument.kind = VALUE_INT64;
    argument.flags = 0;
    argument.v64 = index;
    // Releases what out held, so out must be initialised on entry; a getter that writes nothing
    // leaves undefined.
    RValue_Release(out);
    RValue_InitUndefined(out);
    getter(*out, AsSelf(callSelf), AsSelf(callSelf), 1, &argument);
    // The getter may have put a collected object into out, so the collector is told of it; an
    // array is reported through its owner object.
    const uint32_t kind = RValue_Kind(out);
    if (kind == VALUE_OBJECT || kind == VALUE_ACCESSOR)
        GC_WriteBarrier(GCContext_Top(), out->obj);
    else if (kind == VALUE_ARRAY && out->arr != nullptr)
        GC_WriteBarrier(GCContext_Top(), RefArray_OwnerObject(out->arr));
}

void Property_Set(OVObjectBase* property, OVObjectBase* self, int32_t index, const RValue* value)
{
    auto setter = reinterpret_cast<BuiltinRoutine>(ReadPointer(property, kSetterId));
    if (setter == nullptr) {
        Error_Show("Unable to set property");
        return;
    }
    OVObjectBase* callSelf = CallSelf(property, self);
    if (callSelf == nullptr) {
        Error_Show("Dynamically bound property called with NULL self");
        return;
    }
    RValue arguments[2];
    // A plain copy without a new count: the caller still owns the value, so only the setter's
    // result is released below.
    arguments[0] = *value;
    arguments[1].kind = VALUE_INT64;
    arguments[1].flags = 0;
    arguments[1].v64 = index;
    RValue result;
    RValue_InitUndefined(&result);
    setter(result, AsSelf(callSelf), AsSelf(callSelf), 2, arguments);
    RValue_Release(&result);
}

RValue* Property_ReadTemporary(const RValue* propertyValue, OVObjectBase* self)
{
    RValue* temporary = Nursery_AllocValue();
    // Property_Get releases its out value before the call, so the new cell must hold a valid one
    // first.
    RValue_InitUndefined(temporary);
    Property_Get(propertyValue->obj, self, ARRAY_INDEX_NO_INDEX, temporary);
    return temporary;
}
