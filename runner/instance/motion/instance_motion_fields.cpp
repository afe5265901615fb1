// Alarms, depth, and the path and timeline record's setters.
#include <algorithm>

#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"

namespace {

// The depth the layer system gives what is not an instance.
constexpr float kLayerDefaultDepth = 0.0f;

// Gives access to an instance's depth, its alarms and its path and timeline values. The path and
// timeline setters write through Path() and only store: they neither move the instance nor mark
// its box. A path value takes effect when Instance_UpdatePath next reads the record.
float Clamped01(float position) { return std::clamp(position, 0.0f, 1.0f); }

}  // namespace

float Instance_GetDepth(OVObjectBase* object)
{
    // The kind is tested before the downcast, since the object may be something other than an
    // instance.
    if (object == nullptr || object->m_objectKind != OBJECT_KIND_INSTANCE) return kLayerDefaultDepth;
    return static_cast<CInstance*>(object)->i_depth;
}

int32_t Instance_GetAlarm(const CInstance* instance, int32_t alarm)
{
    // As unsigned, a negative number becomes huge (-1 is 4294967295), so one comparison rejects
    // both ends of the range.
    if (static_cast<uint32_t>(alarm) >= static_cast<uint32_t>(INSTANCE_ALARM_COUNT)) return -1;
    return instance->timer[alarm];
}

void Instance_SetAlarm(CInstance* instance, int32_t alarm, int32_t value)
{
    if (static_cast<uint32_t>(alarm) >= static_cast<uint32_t>(INSTANCE_ALARM_COUNT)) return;
    instance->timer[alarm] = value;
}

void Instance_SetPathIndex(CInstance* instance, int32_t pathIndex) { instance->Path()->i_pathindex = pathIndex; }

void Instance_SetPathPosition(CInstance* instance, float position)
{
    // A step past the end is cut off here: 0.98 plus 0.05 is stored as 1, which the end action
    // takes as the end at a positive speed.
    instance->Path()->i_pathposition = Clamped01(position);
}

void Instance_SetPathPositionPrevious(CInstance* instance, float position)
{
    instance->Path()->i_pathpositionprevious = Clamped01(position);
}

void Instance_SetPathSpeed(CInstance* instance, float speed) { instance->Path()->i_pathspeed = speed; }

void Instance_SetPathScale(CInstance* instance, float scale) { instance->Path()->i_pathscale = scale; }

void Instance_SetPathOrientation(CInstance* instance, float orientation)
{
    instance->Path()->i_pathorientation = orientation;
}

// Stored unchecked; a value outside PathEndAction ends the path at position 1 when it is applied.
void Instance_SetPathEndAction(CInstance* instance, int32_t endAction) { instance->Path()->i_pathend = endAction; }

void Instance_SetPathXStart(CInstance* instance, float x) { instance->Path()->i_pathxstart = x; }

void Instance_SetPathYStart(CInstance* instance, float y) { instance->Path()->i_pathystart = y; }

void Instance_SetTimelineIndex(CInstance* instance, int32_t timelineIndex)
{
    instance->Path()->i_timelineindex = timelineIndex;
}

void Instance_SetTimelinePrevPosition(CInstance* instance, float position)
{
    instance->Path()->i_timelineprevposition = position;
}

void Instance_SetTimelinePosition(CInstance* instance, float position)
{
    instance->Path()->i_timelineposition = position;
}

void Instance_SetTimelineSpeed(CInstance* instance, float speed) { instance->Path()->i_timelinespeed = speed; }
