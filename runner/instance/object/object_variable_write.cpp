/*
 * Stores a value in one variable of an instance or another script object. For an instance, the
 * rollback guard on managed objects comes first, then the per-instance built-in variables, whose
 * setters take the write instead of a variable cell. What remains goes to a cell looked up by id:
 * the object's own, a property on its prototype, or a new one. The same write and a test for
 * destroyed instances are also registered as debug reference hooks during static initialisation.
 */
#include "runner/instance/object/object_variable_write.h"

#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/value/value.h"
#include "runner/core/variable_names.h"
#include "runner/debug/debug_refs.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"
#include "runner/script/builtin_variables.h"
#include "runner/script/variable_cells.h"

namespace {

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
    // While the guard count is above zero the write is refused whatever its value; the reference
    // test below matters only outside those phases.
    if (g_ManagedGuardCount > 0) {
        Error_Show("Writing to variable '%s' in managed object '%s' which is read-only. %s", variable, object,
                   g_ManagedGuardText);
        return true;
    }
    if (RValue_Kind(value) != VALUE_REF || RValue_RefType(value) != REFTYPE_INSTANCE) return false;
    const CInstance* referenced = Instance_FindById(RValue_RefIndex(value));
    // A reference whose id finds no instance is let through, as there is no instance whose managed
    // flag could be tested.
    if (referenced == nullptr || (referenced->m_Instflags & INSTANCE_MANAGED) != 0) return false;
    Error_Show("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
               Variable_ObjectNameOrNull(referenced->i_objectindex), variable, object);
    return true;
}

// The kind is tested first because the cast holds only for instances; other kinds of object never
// count as destroyed.
bool Destroyed(const OVObjectBase* object)
{
    return object->m_objectKind == OBJECT_KIND_INSTANCE && Instance_IsDead(static_cast<const CInstance*>(object));
}

// Debug references write through here and stop at destroyed instances.
[[maybe_unused]] const bool s_dbgRefsHooked =
    (g_DbgRefHooks.setOnObject = Variable_SetOnObject, g_DbgRefHooks.destroyed = Destroyed, true);

}  // namespace

bool Variable_SetOnObject(OVObjectBase* object, int32_t id, int32_t index, RValue* value)
{
    if (object->m_objectKind == OBJECT_KIND_INSTANCE) {
        auto* instance = static_cast<CInstance*>(object);
        // Stands before the built-in branch so that the guard covers built-in variables as well as
        // ordinary ones.
        if (g_RollbackActive && IsManaged(instance) && RefusedForManagedInstance(instance, id, value)) return true;
        if (BuiltinVar_IsPerInstance(id)) {
            const BuiltinVariable* row = BuiltinVar_Row(id);
            if (row->writable) return row->setter(instance, index, value);
            Error_Show("unable to set built in variable %s\n", row->name);
            return false;
        }
    }

    GCContextScope context(object);
    // The object's own cell comes first, so a variable it already holds hides a prototype property
    // with the same id.
    RValue* cell = VariableCell_Find(object, id);
    if (cell == nullptr && object->m_pPrototype != nullptr) {
        // A property the prototype defines runs its setter on this object.
        RValue* inherited = VariableCell_Find(object->m_pPrototype, id);
        // A plain value on the prototype is not written to. The object gets its own cell below,
        // and the prototype keeps its value for others that share it.
        if (inherited != nullptr && Variable_HoldsProperty(inherited)) cell = inherited;
    }
    if (cell == nullptr) cell = VariableCell_GetOrCreate(object, id);
    Value_SetIndexed(cell, value, object, index);
    return true;
}

const char* Variable_ObjectNameOrNull(int32_t objectIndex)
{
    const char* name = Object_GetName(objectIndex);
    return name != nullptr ? name : "(null)";
}
