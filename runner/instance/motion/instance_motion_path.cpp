// Following a path: the instance is placed on the path at its path position
// each step, turned by the path orientation and scaled by the path scale
// around the path start point.
#include <cmath>

#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/paths/path.h"

namespace {

// The path point at the position relative to its first point, turned and
// scaled as the instance follows it.
void Turned(const InstancePathRecord* record, float cosine, float sine, float dx, float dy, float* x, float* y)
{
    *x = (cosine * dx + sine * dy) * record->i_pathscale;
    *y = (cosine * dy - sine * dx) * record->i_pathscale;
}

// The end action once the position reached 0 or 1; the clamped position
// tells the start from the end by the direction of travel.
void ApplyEndAction(CInstance* instance, const CPath* path, float cosine, float sine)
{
    InstancePathRecord* record = instance->pPath;
    const float position = record->i_pathposition;
    const float speed = record->i_pathspeed;
    const bool atStart = position < 0.0f || (position == 0.0f && speed < 0.0f);
    const bool atEnd = position > 1.0f || (position == 1.0f && speed > 0.0f);
    if (!atStart && !atEnd) return;

    switch (record->i_pathend) {
    case PATH_END_STOP:
        Instance_SetPathPosition(instance, atStart ? 0.0f : 1.0f);
        Instance_SetPathIndex(instance, -1);
        break;
    case PATH_END_RESTART: Instance_SetPathPosition(instance, atStart ? position + 1.0f : position - 1.0f); break;
    case PATH_END_CONTINUE: {
        // The start point moves on by the path's span so the next round
        // begins where this one ended.
        float rx, ry;
        Turned(record, cosine, sine, path->GetX(1.0f) - path->GetX(0.0f), path->GetY(1.0f) - path->GetY(0.0f), &rx,
               &ry);
        if (atStart) {
            Instance_SetPathXStart(instance, record->i_pathxstart - rx);
            Instance_SetPathYStart(instance, record->i_pathystart - ry);
            Instance_SetPathPosition(instance, position + 1.0f);
        } else {
            Instance_SetPathXStart(instance, record->i_pathxstart + rx);
            Instance_SetPathYStart(instance, record->i_pathystart + ry);
            Instance_SetPathPosition(instance, position - 1.0f);
        }
        break;
    }
    case PATH_END_REVERSE:
        if (atStart) {
            Instance_SetPathPosition(instance, -position);
            Instance_SetPathSpeed(instance, std::fabs(speed));
        } else {
            Instance_SetPathPosition(instance, 2.0f - position);
            Instance_SetPathSpeed(instance, -std::fabs(speed));
        }
        break;
    default:
        Instance_SetPathPosition(instance, 1.0f);
        Instance_SetPathIndex(instance, -1);
        break;
    }
}

}  // namespace

void Instance_StartPath(CInstance* instance, int32_t pathIndex, float speed, float scale, float orientation,
                        bool relative, int32_t endAction)
{
    Instance_SetPathIndex(instance, pathIndex);
    if (pathIndex < 0) return;
    const CPath* path = Path_Get(pathIndex);
    if (path == nullptr || path->GetLength() <= 0.0f) {
        Instance_SetPathIndex(instance, -1);
        return;
    }

    const float position = speed >= 0.0f ? 0.0f : 1.0f;
    Instance_SetPathSpeed(instance, speed);
    Instance_SetPathPosition(instance, position);
    Instance_SetPathPositionPrevious(instance, position);
    Instance_SetPathScale(instance, scale);
    if (scale < 0.0f) {
        Instance_SetPathIndex(instance, -1);
        return;
    }
    Instance_SetPathOrientation(instance, orientation);
    Instance_SetPathEndAction(instance, endAction);

    if (relative) {
        Instance_SetPathXStart(instance, instance->i_x);
        Instance_SetPathYStart(instance, instance->i_y);
    } else {
        Instance_SetPosition(instance, path->GetX(position), path->GetY(position));
        Instance_SetPathXStart(instance, path->GetX(0.0f));
        Instance_SetPathYStart(instance, path->GetY(0.0f));
    }
}

bool Instance_UpdatePath(CInstance* instance)
{
    InstancePathRecord* record = instance->pPath;
    if (record == nullptr) return false;
    const CPath* path = Path_Get(record->i_pathindex);
    if (path == nullptr) return false;
    const float length = path->GetLength();
    if (length <= 0.0f) return false;

    const float angle = record->i_pathorientation * MOTION_PI / 180.0f;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    float pointX, pointY, pointSpeed;
    path->GetPosition(record->i_pathposition, &pointX, &pointY, &pointSpeed);
    Instance_SetPathPosition(
        instance,
        record->i_pathposition + record->i_pathspeed * (pointSpeed / (100.0f * record->i_pathscale)) / length);

    bool reachedEnd = false;
    if (record->i_pathposition >= 1.0f || record->i_pathposition <= 0.0f) {
        reachedEnd = record->i_pathspeed != 0.0f;
        ApplyEndAction(instance, path, cosine, sine);
    }

    const float position = record->i_pathposition;
    float offsetX, offsetY;
    Turned(record, cosine, sine, path->GetX(position) - path->GetX(0.0f), path->GetY(position) - path->GetY(0.0f),
           &offsetX, &offsetY);
    const float targetX = offsetX + record->i_pathxstart;
    const float targetY = offsetY + record->i_pathystart;

    // The step shows as hspeed and vspeed long enough to give the direction
    // of travel; the instance then moves by placement, not by speed.
    if (targetX - instance->i_x != instance->i_hspeed) {
        instance->i_hspeed = targetX - instance->i_x;
        Instance_ComputeSpeedDirection(instance);
    }
    if (targetY - instance->i_y != instance->i_vspeed) {
        instance->i_vspeed = targetY - instance->i_y;
        Instance_ComputeSpeedDirection(instance);
    }
    if (instance->i_speed != 0.0f) {
        instance->i_speed = 0.0f;
        Instance_ComputeHVSpeed(instance);
    }
    Instance_SetPosition(instance, targetX, targetY);
    return reachedEnd;
}
