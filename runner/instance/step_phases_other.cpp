// The Other events the runner raises by itself: leaving the room, touching
// its boundary, and leaving or touching the edge of a view.
#include "runner/assets/sprite.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/step_phases.h"
#include "runner/instance/step_phases_internal.h"
#include "runner/instance/step_phases_views.h"

namespace {

constexpr int32_t kViewCount = 8;

// Instances with neither an existing sprite nor mask are judged by their position.
bool HasShape(const CInstance* instance)
{
    return Sprite_Exists(instance->i_spriteindex) || Sprite_Exists(instance->i_maskindex);
}

const float* CurrentBox(CInstance* instance)
{
    if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, true);
    return instance->i_bbox;
}

struct RoomSize {
    float width;
    float height;
};

bool PositionOutside(const CInstance* instance, RoomSize room)
{
    return instance->i_x < 0.0f || instance->i_x > room.width || instance->i_y < 0.0f || instance->i_y > room.height;
}

bool OutsideRoom(CInstance* instance, RoomSize room)
{
    if (!HasShape(instance)) return PositionOutside(instance, room);
    const float* box = CurrentBox(instance);
    return box[2] < 0.0f || box[0] > room.width || box[3] < 0.0f || box[1] > room.height;
}

// The box reaches past an edge of the room, or lies outside it.
bool CrossesBoundary(CInstance* instance, RoomSize room)
{
    if (!HasShape(instance)) return PositionOutside(instance, room);
    const float* box = CurrentBox(instance);
    return box[0] < 0.0f || box[2] > room.width || box[1] < 0.0f || box[3] > room.height;
}

void HandleOutsideRoom(RoomSize room)
{
    const uint64_t serial = g_EventSerial++;
    StepPhase_ForEachListed(EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM, serial, [room](CInstance* instance) {
        const bool outside = OutsideRoom(instance, room);
        // Once per exit: not again until the instance has come back in.
        if (outside && (instance->m_Instflags & INSTANCE_WAS_OUTSIDE_ROOM) == 0)
            Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_OUTSIDE_ROOM);
        if (outside)
            instance->m_Instflags |= INSTANCE_WAS_OUTSIDE_ROOM;
        else
            instance->m_Instflags &= ~INSTANCE_WAS_OUTSIDE_ROOM;
    });
}

void HandleIntersectBoundary(RoomSize room)
{
    const uint64_t serial = g_EventSerial++;
    StepPhase_ForEachListed(EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY, serial, [room](CInstance* instance) {
        if (CrossesBoundary(instance, room))
            Instance_PerformEvent(instance, instance, EVENT_OTHER, EVENT_OTHER_INTERSECT_BOUNDARY);
    });
}

// Shaped once for the phase, from the views visible as it begins; the
// events then read each view's visibility as they reach it, so an event
// that shows or hides a view decides whether the views after it are tested.
struct RoomViews {
    ViewShape shapes[kViewCount];
};

void ShapeViews(const CInstanceWorld* room, RoomViews* views)
{
    for (int32_t view = 0; view < kViewCount; ++view) {
        views->shapes[view] = ViewShape();
        float matrix[16];
        if (room->ViewVisible(view) && room->ViewInverseMatrix(view, matrix))
            views->shapes[view] = ViewShape_FromInverseMatrix(matrix);
    }
}

void HandleOutsideViews(const CInstanceWorld* room, const RoomViews& views)
{
    const uint64_t serial = g_EventSerial++;
    for (int32_t view = 0; view < kViewCount; ++view) {
        if (!room->ViewVisible(view)) continue;
        const ViewShape& shape = views.shapes[view];
        const int32_t subtype = EVENT_OTHER_OUTSIDE_VIEW_0 + view;
        StepPhase_ForEachListed(EVENT_OTHER, subtype, serial, [&shape, subtype](CInstance* instance) {
            const bool outside = HasShape(instance) ? ViewShape_BoxOutside(shape, CurrentBox(instance))
                                                    : ViewShape_PointOutside(shape, instance->i_x, instance->i_y);
            if (outside) Instance_PerformEvent(instance, instance, EVENT_OTHER, subtype);
        });
    }
}

void HandleBoundaryViews(const CInstanceWorld* room, const RoomViews& views)
{
    const uint64_t serial = g_EventSerial++;
    for (int32_t view = 0; view < kViewCount; ++view) {
        if (!room->ViewVisible(view)) continue;
        const ViewShape& shape = views.shapes[view];
        const int32_t subtype = EVENT_OTHER_BOUNDARY_VIEW_0 + view;
        StepPhase_ForEachListed(EVENT_OTHER, subtype, serial, [&shape, subtype](CInstance* instance) {
            if (HasShape(instance) && ViewShape_BoxOnBoundary(shape, CurrentBox(instance)))
                Instance_PerformEvent(instance, instance, EVENT_OTHER, subtype);
        });
    }
}

}  // namespace

void HandleOther()
{
    const CInstanceWorld* room = g_RunWorld;
    if (room == nullptr) return;
    const RoomSize size{static_cast<float>(room->m_width), static_cast<float>(room->m_height)};
    HandleOutsideRoom(size);
    HandleIntersectBoundary(size);
    RoomViews views;
    ShapeViews(room, &views);
    HandleOutsideViews(room, views);
    HandleBoundaryViews(room, views);
}
