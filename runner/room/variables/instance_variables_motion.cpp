// Position and motion: x, y, their previous and start values, the two forms
// of motion, friction and gravity.
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

namespace {

bool SetX(CInstance* self, int32_t, RValue* value)
{
    // The position setter takes both coordinates, so the current y is passed back unchanged.
    // Writing i_x directly would skip whatever the setter keeps in step with the position.
    Instance_SetPosition(self, NumberAsFloat(value), self->i_y);
    return true;
}

// The mirror of SetX: x is passed back as it stands.
bool SetY(CInstance* self, int32_t, RValue* value)
{
    Instance_SetPosition(self, self->i_x, NumberAsFloat(value));
    return true;
}

// hspeed and vspeed describe the same motion as direction and speed: 3 and 4 make a speed of 5.
// All four are therefore written through setters, so that a write to one form reaches the other.
// The previous and start positions, friction and gravity are plain fields, and writing them moves
// nothing by itself. A new row belongs with the plain ones only if no other field is derived from
// it.
constexpr InstanceVariableRow kMotionRows[] = {
    {INSTANCE_VAR_X, "x", GetFloatField<&CInstance::i_x>, SetX},
    {INSTANCE_VAR_Y, "y", GetFloatField<&CInstance::i_y>, SetY},
    {INSTANCE_VAR_XPREVIOUS, "xprevious", GetFloatField<&CInstance::i_xprevious>,
     SetFloatField<&CInstance::i_xprevious>},
    {INSTANCE_VAR_YPREVIOUS, "yprevious", GetFloatField<&CInstance::i_yprevious>,
     SetFloatField<&CInstance::i_yprevious>},
    {INSTANCE_VAR_XSTART, "xstart", GetFloatField<&CInstance::i_xstart>, SetFloatField<&CInstance::i_xstart>},
    {INSTANCE_VAR_YSTART, "ystart", GetFloatField<&CInstance::i_ystart>, SetFloatField<&CInstance::i_ystart>},
    {INSTANCE_VAR_HSPEED, "hspeed", GetFloatField<&CInstance::i_hspeed>, SetFloatThrough<Instance_SetHSpeed>},
    {INSTANCE_VAR_VSPEED, "vspeed", GetFloatField<&CInstance::i_vspeed>, SetFloatThrough<Instance_SetVSpeed>},
    {INSTANCE_VAR_DIRECTION, "direction", GetFloatField<&CInstance::i_direction>,
     SetFloatThrough<Instance_SetDirection>},
    {INSTANCE_VAR_SPEED, "speed", GetFloatField<&CInstance::i_speed>, SetFloatThrough<Instance_SetSpeed>},
    {INSTANCE_VAR_FRICTION, "friction", GetFloatField<&CInstance::i_friction>, SetFloatField<&CInstance::i_friction>},
    {INSTANCE_VAR_GRAVITY, "gravity", GetFloatField<&CInstance::i_gravity>, SetFloatField<&CInstance::i_gravity>},
    {INSTANCE_VAR_GRAVITY_DIRECTION, "gravity_direction", GetFloatField<&CInstance::i_gravitydir>,
     SetFloatField<&CInstance::i_gravitydir>},
};

}  // namespace

std::span<const InstanceVariableRow> InstanceVariables_MotionRows() { return kMotionRows; }
