// Writes of variables by target: compiled code's direct form over every
// instance a target names, and the bytecode machine's form through the
// object form (runner/instance/object/object_variable_write.h).
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/conversions.h"
#include "runner/core/variable_names.h"
#include "runner/instance/object/object_variable_write.h"
#include "runner/room/room.h"
#include "runner/room/variables/instance_targets.h"
#include "runner/room/variables/variable_access.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/variable_cells.h"

namespace {

// The object's own cell, created when missing, receives the value.
void WriteOwnCell(OVObjectBase* object, int32_t id, int32_t index, const RValue* value)
{
    // The scope opens before the cell is looked up or made and lasts through the store, so both
    // steps run in this object's context.
    GCContextScope context(object);
    Value_SetIndexed(VariableCell_GetOrCreate(object, id), value, object, index);
}

}  // namespace

// Nothing is returned, so a null object or a number that names nothing drops the value silently.
// Objects go through Variable_SetOnObject, while numbers reach WriteOwnCell.
void Variable_SetOnValue(RValue* target, int32_t id, int32_t index, RValue* value)
{
    if (RValue_Kind(target) == VALUE_OBJECT) {
        if (target->obj != nullptr) Variable_SetOnObject(target->obj, id, index, value);
        return;
    }
    Variable_SetOnTargetAll(RValue_ToInt32(target), id, index, value);
}

// False is given only for negative targets other than TARGET_ALL. True does not promise a write:
// no room, a dead instance or an object without instances gives true as well.
bool Variable_SetOnTargetAll(int32_t target, int32_t id, int32_t index, RValue* value)
{
    if (target == TARGET_ALL) {
        if (g_RunRoom == nullptr) return true;
        for (CInstance* instance = g_RunRoom->m_Active.first; instance != nullptr;) {
            // The link is read before the write, so the walk does not depend on the instance's
            // state afterwards.
            CInstance* next = instance->m_pNext;
            if (Instance_IsLive(instance)) WriteOwnCell(instance, id, index, value);
            instance = next;
        }
        return true;
    }
    if (target < 0) return false;
    if (target >= VARIABLE_ID_NAMED_BASE) {
        CInstance* instance = Instance_FindById(target);
        if (instance != nullptr && !Instance_IsDead(instance)) WriteOwnCell(instance, id, index, value);
        return true;
    }
    // Every live instance that the walk yields gets the value; the others are skipped without a
    // report.
    Target_ForEachOfObject(target, [&](CInstance* instance) {
        if (Instance_IsLive(instance)) WriteOwnCell(instance, id, index, value);
    });
    return true;
}

// Kinds that are neither a number nor an object give false without a message. Numbers go to
// Variable_SetOnTarget, which reports missing instances.
bool Variable_SetOnValueEx(RValue* target, int32_t id, int32_t index, RValue* value)
{
    switch (RValue_Kind(target)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: return Variable_SetOnTarget(Variable_TargetNumber(target), id, index, value);
    case VALUE_OBJECT: return target->obj != nullptr && Variable_SetOnObject(target->obj, id, index, value);
    default: return false;
    }
}

// With several instances the result is that of the last live one written: outcomes true, false,
// true give true, and true, false gives false. An earlier failure does not stop the walk.
bool Variable_SetOnTarget(int32_t target, int32_t id, int32_t index, RValue* value)
{
    bool result = false;
    if (target == TARGET_ALL) {
        // Separates "nobody to write to", which is reported, from a write that failed, which only
        // shows in the result.
        bool any = false;
        for (CInstance* instance = g_RunRoom != nullptr ? g_RunRoom->m_Active.first : nullptr; instance != nullptr;) {
            CInstance* next = instance->m_pNext;
            if (Instance_IsLive(instance)) {
                any = true;
                result = Variable_SetOnObject(instance, id, index, value);
            }
            instance = next;
        }
        if (!any) Error_Show("Unable to find any instance for object index '%d'", target);
        return result;
    }
    // Other negative targets fail without a message.
    if (target < 0) return false;
    if (target >= VARIABLE_ID_NAMED_BASE) {
        CInstance* instance = Instance_FindById(target);
        if (instance == nullptr) {
            Error_Show("Unable to find any instance for object index '%d'", target);
            return false;
        }
        // An id that is not found was reported above, but a dead instance fails silently.
        return !Instance_IsDead(instance) && Variable_SetOnObject(instance, id, index, value);
    }

    // Set for dead instances too. The message therefore appears only when the walk yields nothing;
    // an object with none but dead instances gives a silent false.
    bool met = false;
    Target_ForEachOfObject(target, [&](CInstance* instance) {
        met = true;
        if (Instance_IsLive(instance)) result = Variable_SetOnObject(instance, id, index, value);
    });
    if (!met) {
        // The index may belong to no object, so both the definition and its name are checked
        // before printing.
        const CObjectDef* object = Object_Get(target);
        Error_Show("Unable to find any instance for object index '%d' name '%s'", target,
                   object != nullptr && object->m_pName != nullptr ? object->m_pName : "(null)");
    }
    return result;
}
