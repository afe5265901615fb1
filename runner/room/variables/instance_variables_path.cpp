// Path and timeline, kept in the instance's path record. Before the first
// write there is no record, and each variable reads the value it has then.
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/room/variables/instance_variables.h"
#include "runner/room/variables/instance_variables_internal.h"

using namespace instance_variables;

namespace {

// The neutral scale is 1, since 0 would describe a path shrunk to a point.
constexpr float kNoPathScale = 1.0f;
// Stands in for the timeline's position and speed, which are float fields. The index has its own
// integer -1.
constexpr float kNoTimeline = -1.0f;

// T is deduced from both the field and the absent value, so the two must have exactly the same
// type. Passing 0 for a float field, or 0.0f for an integer one, does not compile.
template <typename T>
T FieldOrAbsent(const CInstance* self, T InstancePathRecord::*field, T absent)
{
    // Reading never creates the record; an instance that has not used a path or timeline stays
    // without one.
    return self->pPath != nullptr ? self->pPath->*field : absent;
}

bool GetPathIndex(CInstance* self, int32_t, RValue* out)
{
    // Without a record this is still a path reference, with index -1, and not undefined.
    return Reference(out, REFTYPE_PATH, FieldOrAbsent(self, &InstancePathRecord::i_pathindex, -1));
}

bool GetPathPosition(CInstance* self, int32_t, RValue* out)
{
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_pathposition, 0.0f));
}

bool GetPathPositionPrevious(CInstance* self, int32_t, RValue* out)
{
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_pathpositionprevious, 0.0f));
}

bool GetPathSpeed(CInstance* self, int32_t, RValue* out)
{
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_pathspeed, 0.0f));
}

bool GetPathScale(CInstance* self, int32_t, RValue* out)
{
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_pathscale, kNoPathScale));
}

bool GetPathOrientation(CInstance* self, int32_t, RValue* out)
{
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_pathorientation, 0.0f));
}

bool GetPathEndAction(CInstance* self, int32_t, RValue* out)
{
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_pathend, 0));
}

bool SetPathEndAction(CInstance* self, int32_t, RValue* value)
{
    // The setter receives the instance rather than the record, because there may be no record yet.
    // A script value of 1.6 arrives as 2, and 2.5 also as 2.
    Instance_SetPathEndAction(self, IntegerRule(value));
    return true;
}

bool GetTimelineIndex(CInstance* self, int32_t, RValue* out)
{
    // Answered as a plain number, where path_index answers a typed reference.
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_timelineindex, -1));
}

bool SetTimelineIndex(CInstance* self, int32_t, RValue* value)
{
    // Rounded by the same rule as the end action, so the index that reaches the setter is an
    // integer.
    Instance_SetTimelineIndex(self, IntegerRule(value));
    return true;
}

bool GetTimelinePosition(CInstance* self, int32_t, RValue* out)
{
    // Before the first write the position reads -1, not 0, which sets it apart from a timeline
    // standing at its start.
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_timelineposition, kNoTimeline));
}

bool GetTimelineSpeed(CInstance* self, int32_t, RValue* out)
{
    return Real(out, FieldOrAbsent(self, &InstancePathRecord::i_timelinespeed, kNoTimeline));
}

// Switches with a threshold: 1 turns the flag on, while 0, 0.5 and negative numbers turn it off.
// SetFlagByFlagRule, used for visible and persistent, would take -1 as on.
template <uint32_t Flag>
bool SetFlagBySwitchRule(CInstance* self, int32_t, RValue* value)
{
    // The flag lives in m_Instflags and not in the path record, so this works for an instance
    // without a record.
    SetFlag(self, Flag, SwitchRule(value));
    return true;
}

// path_index is read-only here, while the other rows can be written. The float rows pass through
// instance setters and not SetFloatField, since their fields sit in a record that may be null.
constexpr InstanceVariableRow kPathRows[] = {
    {INSTANCE_VAR_PATH_INDEX, "path_index", GetPathIndex, nullptr},
    {INSTANCE_VAR_PATH_POSITION, "path_position", GetPathPosition, SetFloatThrough<Instance_SetPathPosition>},
    {INSTANCE_VAR_PATH_POSITIONPREVIOUS, "path_positionprevious", GetPathPositionPrevious,
     SetFloatThrough<Instance_SetPathPositionPrevious>},
    {INSTANCE_VAR_PATH_SPEED, "path_speed", GetPathSpeed, SetFloatThrough<Instance_SetPathSpeed>},
    {INSTANCE_VAR_PATH_SCALE, "path_scale", GetPathScale, SetFloatThrough<Instance_SetPathScale>},
    {INSTANCE_VAR_PATH_ORIENTATION, "path_orientation", GetPathOrientation,
     SetFloatThrough<Instance_SetPathOrientation>},
    {INSTANCE_VAR_PATH_ENDACTION, "path_endaction", GetPathEndAction, SetPathEndAction},
    {INSTANCE_VAR_TIMELINE_INDEX, "timeline_index", GetTimelineIndex, SetTimelineIndex},
    {INSTANCE_VAR_TIMELINE_POSITION, "timeline_position", GetTimelinePosition,
     SetFloatThrough<Instance_SetTimelinePosition>},
    {INSTANCE_VAR_TIMELINE_SPEED, "timeline_speed", GetTimelineSpeed, SetFloatThrough<Instance_SetTimelineSpeed>},
    {INSTANCE_VAR_TIMELINE_RUNNING, "timeline_running", GetFlagAsReal<INSTANCE_TIMELINE_RUNNING>,
     SetFlagBySwitchRule<INSTANCE_TIMELINE_RUNNING>},
    {INSTANCE_VAR_TIMELINE_LOOP, "timeline_loop", GetFlagAsReal<INSTANCE_TIMELINE_LOOPS>,
     SetFlagBySwitchRule<INSTANCE_TIMELINE_LOOPS>},
};

}  // namespace

std::span<const InstanceVariableRow> InstanceVariables_PathRows() { return kPathRows; }
