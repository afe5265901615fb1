// The place, position and distance built-ins: self at a trial position, a
// point of the room, and the gaps between bounding boxes.
#include "runner/instance/collision/place_builtins.h"

#include <cmath>

#include "runner/core/value/value.h"
#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/object/object_def.h"
#include "runner/script/argument_getters.h"

namespace {

// Answers script questions about where self stands, what occupies a point and how far apart things
// are, writing a real number to result on every path. Yes or no becomes 1 or 0. Distances are
// measured between bounding boxes, refreshed first when marked dirty, by joining a horizontal and
// a vertical gap as the sides of a right triangle, so boxes that overlap or touch are 0 apart. The
// calls that read self's fields check it first and answer a neutral value if it is no instance.
constexpr int32_t kAllInstances = -3;
// How far off a snapped position may be and still count as snapped.
constexpr double kSnapTolerance = 0.001;

void SetAnswer(RValue& result, bool yes) { RValue_InitReal(&result, yes ? 1.0 : 0.0); }

// Reports a self that is no instance; the caller then answers its neutral result.
bool IsInstanceSelf(CInstance* self)
{
    if (self != nullptr && self->m_objectKind == OBJECT_KIND_INSTANCE) return true;
    Builtin_RequireInstance(self);
    return false;
}

void RefreshBox(CInstance* instance)
{
    if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, true);
}

// A snap of 0 or less leaves the axis unconstrained.
bool SnappedOn(double position, double snap)
{
    // Returning here also keeps a zero snap out of the division below.
    if (snap <= 0.0) return true;
    const double k = std::nearbyint(position / snap);
    // The tolerance is in position units, whatever the snap. With a snap of 32, 63.9995 is 0.0005
    // from 64 and passes, while 65 is 1 away and fails.
    return std::fabs(position - k * snap) < kSnapTolerance;
}

// How far the value lies outside [low, high]; 0 within, edges included.
template <typename T>
T GapOutside(T value, T low, T high)
{
    // The sign tells the side: for 10 to 20, 7 gives -3 and 24 gives 4. Callers square it, so only
    // the size counts.
    if (low > value) return value - low;
    if (value > high) return value - high;
    return T(0);
}

}  // namespace

float Instance_BoxDistance(CInstance* a, CInstance* b)
{
    // Only a is checked for null and for being live; b is used as it comes, so the caller must
    // pass a valid instance.
    if (a == nullptr || a == b || !Instance_IsLive(a)) return DISTANCE_NONE;
    RefreshBox(a);
    RefreshBox(b);
    float gapX = 0.0f;
    if (a->i_bbox[0] > b->i_bbox[2])
        gapX = a->i_bbox[0] - b->i_bbox[2];
    else if (b->i_bbox[0] > a->i_bbox[2])
        gapX = a->i_bbox[2] - b->i_bbox[0];
    float gapY = 0.0f;
    if (a->i_bbox[1] > b->i_bbox[3])
        gapY = a->i_bbox[1] - b->i_bbox[3];
    else if (b->i_bbox[1] > a->i_bbox[3])
        gapY = a->i_bbox[3] - b->i_bbox[1];
    return std::sqrt(gapX * gapX + gapY * gapY);
}

void F_PlaceFree(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    SetAnswer(result, Command_PlaceFree(self, x, y));
}

void F_PlaceSnapped(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const double hsnap = Arg_GetReal(args, 0);
    const double vsnap = Arg_GetReal(args, 1);
    if (!IsInstanceSelf(self)) {
        SetAnswer(result, false);
        return;
    }
    SetAnswer(result, SnappedOn(self->i_x, hsnap) && SnappedOn(self->i_y, vsnap));
}

void F_PositionEmpty(RValue& result, CInstance*, CInstance*, int32_t, RValue* args)
{
    const float x = Arg_GetFloat(args, 0);
    const float y = Arg_GetFloat(args, 1);
    // Self is not passed on, so its own shape is not excluded from the search.
    SetAnswer(result, !Command_PositionOccupied(x, y, kAllInstances));
}

void F_DistanceToPoint(RValue& result, CInstance* self, CInstance*, int32_t, RValue* args)
{
    const double x = Arg_GetReal(args, 0);
    const double y = Arg_GetReal(args, 1);
    if (!IsInstanceSelf(self)) {
        RValue_InitReal(&result, 0.0);
        return;
    }
    RefreshBox(self);
    // The type is spelled out because a double point and float box edges would not deduce one T. A
    // point 3 right of and 4 below the box gives 5.
    const double dx = GapOutside<double>(x, self->i_bbox[0], self->i_bbox[2]);
    const double dy = GapOutside<double>(y, self->i_bbox[1], self->i_bbox[3]);
    RValue_InitReal(&result, std::sqrt(dx * dx + dy * dy));
}

void F_DistanceToObject(RValue& result, CInstance* self, CInstance* other, int32_t, RValue* args)
{
    const int32_t target = Arg_GetInt32(args, 0);
    if (!IsInstanceSelf(self)) {
        RValue_InitReal(&result, DISTANCE_NONE);
        return;
    }
    // Stays the answer when nothing qualifies, and must exceed real distances for the strict
    // comparison below to replace it.
    float nearest = DISTANCE_NONE;
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    for (OVObjectBase* found = ObjectIter_Next(&iterator); found != nullptr; found = ObjectIter_Next(&iterator)) {
        // Advancing before any test lets the continues below skip an entry without stalling the
        // walk.
        ObjectIter_Advance(&iterator);
        if (found->m_objectKind != OBJECT_KIND_INSTANCE) continue;
        auto* instance = static_cast<CInstance*>(found);
        if (!Instance_IsLive(instance)) continue;
        const float distance = instance == self ? DISTANCE_NONE : Instance_BoxDistance(instance, self);
        if (distance < nearest) nearest = distance;
    }
    RValue_InitReal(&result, nearest);
}
