// Registration of the instance variables in id order, and the conversions and
// results every family shares.
#include "runner/room/variables/instance_variables.h"

#include <array>
#include <cmath>

#include "runner/core/error/error_dialog.h"
#include "runner/core/value/conversions.h"
#include "runner/instance/instance.h"
#include "runner/room/variables/instance_variables_internal.h"

namespace instance_variables {

double Number(const RValue* value) { return RValue_AsReal(value); }

float NumberAsFloat(const RValue* value) { return static_cast<float>(RValue_AsReal(value)); }

// nearbyint rounds in the default mode, to nearest with ties to even.
bool FlagRule(const RValue* value) { return std::nearbyint(NumberAsFloat(value)) != 0.0f; }

// Unlike FlagRule this works on the full double and takes negative numbers as off: -1 gives false
// here and true there. 0.5 rounds to 0 and is off, 0.6 rounds to 1 and is on.
bool SwitchRule(const RValue* value) { return std::nearbyint(Number(value)) > 0.5; }

// The narrowing to float comes before the rounding, so 2.5 gives 2, 3.5 gives 4, and 16777217 has
// already become 16777216.
int32_t IntegerRule(const RValue* value) { return Real_TruncateToInt32(std::nearbyint(NumberAsFloat(value))); }

bool Real(RValue* out, double real)
{
    RValue_AssignReal(out, real);
    return true;
}

bool Reference(RValue* out, uint32_t typeCode, int32_t index)
{
    RValue_Release(out);
    RValue_InitRefTyped(out, typeCode, index);
    return true;
}

bool FlagAsReal(RValue* out, const CInstance* instance, uint32_t flag)
{
    // The answer is exactly 1 or 0, whatever the position of the flag's bit.
    return Real(out, (instance->m_Instflags & flag) != 0 ? 1.0 : 0.0);
}

bool Undefined(RValue* out)
{
    RValue_Release(out);
    RValue_InitUndefined(out);
    return true;
}

bool Unset(RValue* out)
{
    RValue_Release(out);
    RValue_InitUnset(out);
    return true;
}

void SetFlag(CInstance* instance, uint32_t flag, bool on)
{
    if (on)
        instance->m_Instflags |= flag;
    else
        instance->m_Instflags &= ~flag;
}

}  // namespace instance_variables

void BuiltinVar_RegisterInstanceVariables()
{
    // Starts out all null, which is how the second loop recognises an id that no family filled.
    std::array<const InstanceVariableRow*, INSTANCE_VARIABLE_COUNT> byId{};
    // Only pointers are kept, so the families' tables must outlive this function. Two rows with
    // the same id would leave the later family's row in place.
    for (auto family : {InstanceVariables_MotionRows(), InstanceVariables_StateRows(), InstanceVariables_ImageRows(),
                        InstanceVariables_PathRows(), InstanceVariables_SystemRows(), InstanceVariables_PhysicsRows()})
        for (const InstanceVariableRow& row : family) byId[static_cast<size_t>(row.id)] = &row;

    for (const InstanceVariableRow* row : byId) {
        // A gap would shift every later id; only a family table left incomplete makes one.
        if (row == nullptr) {
            Win_ShowMessage("INTERNAL ERROR: an instance variable has no row");
            // Rows before the gap are registered by now, but the count below is not set.
            return;
        }
        BuiltinVar_Add(row->name, row->getter, row->setter);
    }
    // Taken after the last row, so it covers whatever was registered up to this point.
    g_BuiltinInstanceVariableCount = BuiltinVar_Count();
}
