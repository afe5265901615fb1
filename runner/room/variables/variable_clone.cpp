// variable_clone: a deep copy of a value down to a depth, keeping shared
// structure and cycles, and methods bound to copied structs rebound to their
// copies.
#include "runner/core/array/array_access.h"
#include "runner/core/array/array_thing.h"
#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/hash_map.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/plain_struct.h"
#include "runner/core/object/script_ref.h"
#include "runner/core/object/struct_building.h"
#include "runner/core/value/held_value.h"
#include "runner/core/variable_names.h"
#include "runner/instance/object/object_variable_write.h"
#include "runner/room/variables/variable_builtins.h"
#include "runner/script/argument_getters.h"

namespace variable_clone {

constexpr int32_t kDefaultDepth = 128;

// Source records (array records, objects) to what their values became.
using CloneMap = CHashMap<void*, RValue, ObjectPointerKeyTraits>;

bool IsObjectValue(const RValue* value) { return RValue_Kind(value) == VALUE_OBJECT && value->obj != nullptr; }

bool IsMethodValue(const RValue* value) { return IsObjectValue(value) && Object_IsMethod(value->obj); }

// The method's bound self, when it is bound to an object.
OVObjectBase* BoundObject(const CScriptRef* method)
{
    return method->m_boundSelf.kind == VALUE_OBJECT ? method->m_boundSelf.obj : nullptr;
}

class Cloner {
public:
    // out holds its prior content (undefined at the top); it keeps it for
    // kinds that are not copied.
    void Clone(RValue* out, const RValue* source, int32_t depth)
    {
        if (const RValue* seen = Seen(source)) {
            RValue_Assign(out, seen);
            return;
        }
        switch (RValue_Kind(source)) {
        case VALUE_UNSET: Error_Show("STRING argument is unset"); return;
        case VALUE_REAL:
        case VALUE_STRING:
        case VALUE_PTR:
        case VALUE_UNDEFINED:
        case VALUE_INT32:
        case VALUE_INT64:
        case VALUE_BOOL:
        case VALUE_REF: RValue_Assign(out, source); return;
        case VALUE_ARRAY:
            if (depth > 0 && source->arr != nullptr)
                CloneArray(out, source->arr, depth);
            else
                RValue_Assign(out, source);
            return;
        case VALUE_OBJECT: CloneObject(out, source, depth); return;
        default: return;
        }
    }

    // Rebinds, in the clone down to depth levels, every method bound to an
    // object that was cloned to the object's clone.
    void FixUp(const RValue* value, int32_t depth)
    {
        if (depth < 1) return;
        if (RValue_Kind(value) == VALUE_ARRAY) {
            RefArray* array = value->arr;
            if (array == nullptr) {
                Error_Show("Fixup_Scriptrefs: NULL array pointer");
                return;
            }
            if (!FirstVisit(array)) return;
            for (int32_t i = 0; i < array->m_length; ++i) FixUpMember(&array->m_pItems[i], depth);
        } else if (RValue_Kind(value) == VALUE_OBJECT) {
            OVObjectBase* object = value->obj;
            if (object == nullptr) {
                Error_Show("Fixup_Scriptrefs: NULL object pointer");
                return;
            }
            if (object->m_objectKind != OBJECT_KIND_STRUCT || !FirstVisit(object)) return;
            if (object->m_pVariables == nullptr) return;
            object->m_pVariables->ForEach([&](int32_t, RValue* cell) { FixUpMember(cell, depth); });
        }
    }

private:
    const RValue* Seen(const RValue* source) const
    {
        if (RValue_Kind(source) == VALUE_ARRAY && source->arr != nullptr) return m_visited.Find(source->arr);
        if (IsObjectValue(source)) return m_visited.Find(source->obj);
        return nullptr;
    }

    void CloneArray(RValue* out, RefArray* source, int32_t depth)
    {
        RefArray* array = Array_Create();
        array->m_ownerTag = g_CurrentArrayOwner;
        HeldValue clone;
        clone.value.arr = array;
        clone.value.flags = 0;
        clone.value.kind = VALUE_ARRAY;
        m_visited.Insert(source, clone.value);
        OVObjectBase* owner = RefArray_OwnerObject(array);
        if (OVObjectBase* sourceOwner = RefArray_OwnerObject(source)) m_methods.Insert(sourceOwner, owner);
        const int32_t length = source->m_length;
        if (length > 0) Array_GrowToInclude(array, length - 1);
        for (int32_t i = length - 1; i >= 0; --i) {
            // The source may change under a nested clone only through game
            // code, which none of this runs; the bound keeps reads inside it anyway.
            if (i >= source->m_length || i >= array->m_length) continue;
            HeldValue element;
            RValue_InitUnset(&element.value);  // what a kind that is not copied leaves
            CloneMember(&element.value, &source->m_pItems[i], depth);
            GCContextScope context(owner);
            RValue_Assign(&array->m_pItems[i], &element.value);
        }
        RValue_Assign(out, &clone.value);
    }

    void CloneObject(RValue* out, const RValue* source, int32_t depth)
    {
        OVObjectBase* object = source->obj;
        if (object == nullptr) {
            Error_Show("variable_clone(): Trying to clone variable of object type but object pointer is null");
            return;
        }
        // A method stays callable: shared at depth 0 or below as any object,
        // else kept or copied with its binding as a method inside a container
        // is, and not turned into a struct.
        if (Object_IsMethod(object)) {
            if (depth <= 0) {
                RValue_Assign(out, source);
                return;
            }
            HeldValue method;
            CloneMember(&method.value, source, depth);
            RValue_Assign(out, &method.value);
            return;
        }
        if (object->m_objectKind != OBJECT_KIND_STRUCT) {
            if (object->m_objectKind == OBJECT_KIND_NATIVE_PROTOTYPE)
                Error_Show("variable_clone(): Unable to clone a static structure");
            g_DebugConsole->Output(
                "variable_clone(): Trying to clone unsupported object type - object will only be shallow copied\n");
            RValue_Assign(out, source);
            return;
        }
        if (depth <= 0) {
            RValue_Assign(out, source);
            return;
        }
        HeldValue clone;
        RValue_SetNewStruct(&clone.value);
        Struct_InitObject(&clone.value);
        OVObjectBase* copy = clone.value.obj;
        copy->m_pClassName = object->m_pClassName;
        copy->m_pPrototype = object->m_pPrototype;
        if (copy->m_pPrototype != nullptr) GC_WriteBarrier(copy, copy->m_pPrototype);
        m_visited.Insert(object, clone.value);
        m_methods.Insert(object, copy);
        if (object->m_pVariables != nullptr) {
            // The source's map does not change while it is walked: the clone
            // writes only into the new struct.
            object->m_pVariables->ForEach([&](int32_t id, RValue* cell) {
                HeldValue member;
                RValue_InitUnset(&member.value);
                CloneMember(&member.value, cell, depth);
                Variable_SetOnObject(copy, id, ARRAY_INDEX_NO_INDEX, &member.value);
            });
        }
        RValue_Assign(out, &clone.value);
    }

    // An element or member: a method is kept, and copied with its binding
    // when bound to an object; anything else is cloned one level down.
    void CloneMember(RValue* out, const RValue* source, int32_t depth)
    {
        if (!IsMethodValue(source)) {
            Clone(out, source, depth - 1);
            return;
        }
        auto* method = static_cast<CScriptRef*>(source->obj);
        if (BoundObject(method) == nullptr) {
            RValue_Assign(out, source);
            return;
        }
        CScriptRef* copy = CopyMethod(method);
        m_methods.Insert(method, copy);
        RValue fresh;
        RValue_InitObject(&fresh, copy);
        fresh.flags = source->flags;
        RValue_Assign(out, &fresh);
    }

    static CScriptRef* CopyMethod(const CScriptRef* method)
    {
        auto* copy = new CScriptRef(g_DefaultSlotCount, VALUE_UNSET);
        copy->m_pScript = method->m_pScript;
        copy->m_pNativeRoutine = method->m_pNativeRoutine;
        copy->m_nativeArgumentCount = method->m_nativeArgumentCount;
        copy->m_pCompiledRoutine = method->m_pCompiledRoutine;
        copy->m_instanceTest = method->m_instanceTest;
        copy->m_construct = method->m_construct;
        copy->m_pName = method->m_pName;
        copy->m_flags = (copy->m_flags & ~OBJECT_FLAG_CONSTRUCTOR) | (method->m_flags & OBJECT_FLAG_CONSTRUCTOR);
        copy->m_pPrototype = method->m_pPrototype;
        if (copy->m_pPrototype != nullptr) GC_WriteBarrier(copy, copy->m_pPrototype);
        copy->m_pStatics = method->m_pStatics;
        if (copy->m_pStatics != nullptr) GC_WriteBarrier(copy, copy->m_pStatics);
        GCContextScope context(copy);
        RValue_CopyConstruct(&copy->m_scope, &method->m_scope);
        RValue_CopyConstruct(&copy->m_boundSelf, &method->m_boundSelf);
        return copy;
    }

    void FixUpMember(RValue* member, int32_t depth)
    {
        if (!IsMethodValue(member)) {
            FixUp(member, depth - 1);
            return;
        }
        auto* method = static_cast<CScriptRef*>(member->obj);
        OVObjectBase* bound = BoundObject(method);
        if (bound == nullptr) return;
        void* const* clone = m_methods.Find(bound);
        if (clone == nullptr) return;
        method->m_boundSelf.obj = static_cast<OVObjectBase*>(*clone);
        GC_WriteBarrier(method, method->m_boundSelf.obj);
    }

    bool FirstVisit(void* record)
    {
        if (m_fixedUp.Contains(record)) return false;
        m_fixedUp.Insert(record, record);
        return true;
    }

    CloneMap m_visited{8};
    ObjectPointerSet m_methods{8};
    ObjectPointerSet m_fixedUp{8};
};

}  // namespace variable_clone

void F_VariableClone(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args)
{
    if (argc < 1) return;
    int32_t depth = variable_clone::kDefaultDepth;
    if (argc > 1) {
        depth = Arg_GetInt32(args, 1);
        if (depth < 1) depth = 0;
    }
    variable_clone::Cloner cloner;
    cloner.Clone(&result, &args[0], depth);
    cloner.FixUp(&result, depth);
}
