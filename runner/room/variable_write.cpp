// Writes of variables: the object form with built-in setters and the guards
// of managed instances, compiled code's direct form over every instance a
// target names, and the bytecode machine's form.
#include "runner/core/conversions.h"
#include "runner/core/error.h"
#include "runner/core/gc.h"
#include "runner/rollback/rollback_state.h"
#include "runner/room/instance_targets.h"
#include "runner/room/room.h"
#include "runner/room/variable_access.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/variable_cells.h"
#include "runner/script/variable_names.h"

namespace {

// Carries a variable write from a target to the cells or setters that take it.
// Variable_SetOnObject is the full path for one object: rollback guard, built-in setter, own cell,
// prototype property. Variable_SetOnValueEx and Variable_SetOnTarget resolve a target and send
// each live instance down that path, whereas Variable_SetOnTargetAll resolves the same kinds of
// target but writes straight to the instances' own cells. Variable_SetOnValue mixes the two, using
// the full path for an object value and the direct one for a number.
bool IsManaged(const CInstance* instance)
{
    return instance->m_pObject != nullptr && (instance->m_pObject->m_flags & OBJECT_MANAGED) != 0;
}

// During a rollback session a managed instance takes no writes in the
// session's read-only phases, and never a reference to an unmanaged instance.
bool RefusedForManagedInstance(const CInstance* instance, int32_t id, const RValue* value)
{
    const char* variable = Variable_NameById(nullptr, id);
    const char* object = Variable_ObjectNameOrNull(instance->i_objectindex);
    // While the count is above zero every write is refused, whatever the value; the reference test
    // below matters only outside those phases.
    if (g_ManagedGuardCount > 0) {
        Error_Show("Writing to variable '%s' in managed object '%s' which is read-only. %s", variable, object,
                   g_ManagedGuardText);
        return true;
    }
    // Only instance references are examined further. Numbers, strings and references to other
    // kinds of resource pass.
    if (RValue_Kind(value) != VALUE_REF || RValue_RefType(value) != REFTYPE_INSTANCE) return false;
    const CInstance* referenced = Instance_FindById(RValue_RefIndex(value));
    // A reference whose id finds no instance is let through, as there is no object to judge.
    if (referenced == nullptr || (referenced->m_Instflags & INSTANCE_MANAGED) != 0) return false;
    Error_Show("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
               Variable_ObjectNameOrNull(referenced->i_objectindex), variable, object);
    return true;
}

// The object's own cell, created when missing, receives the value.
void WriteOwnCell(OVObjectBase* object, int32_t id, int32_t index, const RValue* value)
{
    // The scope is opened before the cell is looked up, so it covers both the creation of the cell
    // and the store into it.
    GCContextScope context(object);
    Value_SetIndexed(VariableCell_GetOrCreate(object, id), value, object, index);
}


}  // namespace

// Returns true when the write was dealt with, which includes one refused by the rollback guard,
// since its error has already been shown. False comes from a read-only built-in or from a setter
// that reports it.
bool Variable_SetOnObject(OVObjectBase* object, int32_t id, int32_t index, RValue* value)
{
    if (object->m_objectKind == OBJECT_KIND_INSTANCE) {
        auto* instance = static_cast<CInstance*>(object);
        // Comes before the built-in test, so built-in variables of a managed instance are guarded
        // like its ordinary ones.
        if (g_RollbackActive && IsManaged(instance) && RefusedForManagedInstance(instance, id, value)) return true;
        if (BuiltinVar_IsPerInstance(id)) {
            const BuiltinVariable* row = BuiltinVar_Row(id);
            if (row->writable) return row->setter(instance, index, value);
            Error_Show("unable to set built in variable %s\n", row->name);
            return false;
        }
    }

    GCContextScope context(object);
    RValue* cell = VariableCell_Find(object, id);
    // The object's own cell wins over the prototype. A plain value found on the prototype is not
    // written: the object gets a cell of its own, and others sharing that prototype keep seeing
    // the old value.
    if (cell == nullptr && object->m_pPrototype != nullptr) {
        // A property the prototype defines runs its setter on this object.
        RValue* inherited = VariableCell_Find(object->m_pPrototype, id);
        if (inherited != nullptr && Variable_HoldsProperty(inherited)) cell = inherited;
    }
    if (cell == nullptr) cell = VariableCell_GetOrCreate(object, id);
    Value_SetIndexed(cell, value, object, index);
    return true;
}

// Drops the result of the write, so a caller that must know whether it succeeded needs
// Variable_SetOnValueEx. A null object is ignored.
void Variable_SetOnValue(RValue* target, int32_t id, int32_t index, RValue* value)
{
    if (RValue_Kind(target) == VALUE_OBJECT) {
        if (target->obj != nullptr) Variable_SetOnObject(target->obj, id, index, value);
        return;
    }
    Variable_SetOnTargetAll(RValue_ToInt32(target), id, index, value);
}

// Returns false only for a negative target other than TARGET_ALL. Finding no room or no instance
// still counts as success and shows no error, unlike in Variable_SetOnTarget.
bool Variable_SetOnTargetAll(int32_t target, int32_t id, int32_t index, RValue* value)
{
    if (target == TARGET_ALL) {
        if (g_RunRoom == nullptr) return true;
        for (CInstance* instance = g_RunRoom->m_Active.first; instance != nullptr;) {
            // The link is read before the write, so the walk does not depend on what the
            // instance's link holds afterwards.
            CInstance* next = instance->m_pNext;
            if (Instance_IsLive(instance)) WriteOwnCell(instance, id, index, value);
            instance = next;
        }
        return true;
    }
    if (target < 0) return false;
    // Numbers from VARIABLE_ID_NAMED_BASE up are instance ids; those from 0 to just below it are
    // object indexes and may name many instances.
    if (target >= VARIABLE_ID_NAMED_BASE) {
        CInstance* instance = Instance_FindById(target);
        if (instance != nullptr && !Instance_IsDead(instance)) WriteOwnCell(instance, id, index, value);
        return true;
    }
    Target_ForEachOfObject(target, [&](CInstance* instance) {
        if (Instance_IsLive(instance)) WriteOwnCell(instance, id, index, value);
    });
    return true;
}

bool Variable_SetOnValueEx(RValue* target, int32_t id, int32_t index, RValue* value)
{
    switch (RValue_Kind(target)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: return Variable_SetOnTarget(Variable_TargetNumber(target), id, index, value);
    case VALUE_OBJECT: return target->obj != nullptr && Variable_SetOnObject(target->obj, id, index, value);
    // Any other kind names no target and fails without an error message.
    default: return false;
    }
}

// With several instances the result is that of the last live one written: if the first write fails
// and the second succeeds, the caller gets true.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t index, RValue* value)
{
    bool result = false;
    if (target == TARGET_ALL) {
        bool any = false;
        for (CInstance* instance = g_RunRoom != nullptr ? g_RunRoom->m_Active.first : nullptr; instance != nullptr;) {
            CInstance* next = instance->m_pNext;
            if (Instance_IsLive(instance)) {
                any = true;
                result = Variable_SetOnObject(instance, id, index, value);
            }
            instance = next;
        }
        // Only live instances set the flag, so a room holding none that are live reports the error
        // too.
        if (!any) Error_Show("Unable to find any instance for object index '%d'", target);
        return result;
    }
    if (target < 0) return false;
    if (target >= VARIABLE_ID_NAMED_BASE) {
        CInstance* instance = Instance_FindById(target);
        if (instance == nullptr) {
            Error_Show("Unable to find any instance for object index '%d'", target);
            return false;
        }
        // A dead instance fails silently; the error above is kept for ids that find nothing.
        return !Instance_IsDead(instance) && Variable_SetOnObject(instance, id, index, value);
    }

    bool met = false;
    Target_ForEachOfObject(target, [&](CInstance* instance) {
        // Set before the live test, so an object whose instances are all no longer live yields
        // false without the error below.
        met = true;
        if (Instance_IsLive(instance)) result = Variable_SetOnObject(instance, id, index, value);
    });
    if (!met) {
        const CObjectDef* object = Object_Get(target);
        Error_Show("Unable to find any instance for object index '%d' name '%s'", target,
                   object != nullptr && object->m_pName != nullptr ? object->m_pName : "(null)");
    }
    return result;
}
