// Shared by the files of the instance variables: the row record each family
// lists its variables in, the conversions the setters apply and the result
// helpers the getters answer through.
#pragma once

#include <cstdint>
#include <span>

#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/script/builtin_variables.h"

struct InstanceVariableRow {
    int32_t id;  // an InstanceVariableId
    const char* name;
    BuiltinVarGetter getter;
    BuiltinVarSetter setter;  // null: read-only
};

// Each family's rows, in any order; registration puts them in id order.
std::span<const InstanceVariableRow> InstanceVariables_MotionRows();
std::span<const InstanceVariableRow> InstanceVariables_StateRows();
std::span<const InstanceVariableRow> InstanceVariables_ImageRows();
std::span<const InstanceVariableRow> InstanceVariables_PathRows();
std::span<const InstanceVariableRow> InstanceVariables_SystemRows();
std::span<const InstanceVariableRow> InstanceVariables_PhysicsRows();

namespace instance_variables {

// --- what setters make of a value ------------------------------------------------

double Number(const RValue* value);
float NumberAsFloat(const RValue* value);
bool FlagRule(const RValue* value);
bool SwitchRule(const RValue* value);
// Rounded as a float to the nearest integer, ties to even.
int32_t IntegerRule(const RValue* value);

// --- what getters answer; each releases what out held and returns true ---------

bool Real(RValue* out, double real);
bool Reference(RValue* out, uint32_t typeCode, int32_t index);
bool FlagAsReal(RValue* out, const CInstance* instance, uint32_t flag);
bool Undefined(RValue* out);
bool Unset(RValue* out);

void SetFlag(CInstance* instance, uint32_t flag, bool on);

template <uint32_t Flag>
bool GetFlagAsReal(CInstance* self, int32_t, RValue* out)
{
    return FlagAsReal(out, self, Flag);
}

// --- rows over one float field ---------------------------------------------------

template <float CInstance::*Field>
bool GetFloatField(CInstance* self, int32_t, RValue* out)
{
    return Real(out, self->*Field);
}

// Stored as it is: for fields that nothing else depends on.
template <float CInstance::*Field>
bool SetFloatField(CInstance* self, int32_t, RValue* value)
{
    self->*Field = NumberAsFloat(value);
    return true;
}

// Handed to the instance's own setter, which keeps what depends on the field in step.
template <void (*Setter)(CInstance*, float)>
bool SetFloatThrough(CInstance* self, int32_t, RValue* value)
{
    Setter(self, NumberAsFloat(value));
    return true;
}

}  // namespace instance_variables
