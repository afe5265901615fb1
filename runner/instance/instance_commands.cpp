// Creating, changing and destroying instances.
#include "runner/instance/instance_commands.h"

#include "runner/core/console.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"

// Creates, changes and destroys instances, running their events in a fixed order around each step.
// The creation commands check the object and find the place, let the room build the instance, and
// share one finishing step for sequence links, initial values and events. Destruction only marks
// and counts the instance; the list update removes it later. The commands that act at a point
// apply the same change and destroy steps to each active instance found there.
int32_t g_DestroyedInstanceCount = 0;

namespace {

constexpr uint32_t kSequenceFlags = INSTANCE_CREATED_BY_SEQUENCE | INSTANCE_IN_SEQUENCE | INSTANCE_SEQUENCE_CONTROLLED;

bool ObjectExistsOrReport(int32_t objectIndex, const char* message)
{
    if (Object_Exists(objectIndex)) return true;
    // The index is appended to the message, as in "Creating instance for non-existing object: 7".
    Error_Show("%s%d", message, objectIndex);
    return false;
}

// The room has entered the instance into the collision index.
CInstance* FinishCreation(CInstance* instance, OVObjectBase* sequenceInstance, OVObjectBase* initialValues)
{
    if (instance == nullptr) return nullptr;  // refused by the room
    if (sequenceInstance != nullptr) {
        // The sequence link is in place before the first event, so event code can already see it.
        // The barrier follows the store to tell the garbage collector of the new reference.
        instance->m_Instflags |= kSequenceFlags;
        instance->m_pSequenceInstance = sequenceInstance;
        GC_WriteBarrier(instance, sequenceInstance);
    }
    // PreCreate sees the instance before the initial values; Create after them.
    Instance_PerformEvent(instance, instance, EVENT_PRE_CREATE, 0);
    if (initialValues != nullptr) Instance_ApplyStruct(instance, initialValues);
    Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
    // Marks the instance as created only when both events have finished.
    instance->m_Instflags |= INSTANCE_CREATED;
    return instance;
}

// The change of an instance whose new object exists and differs.
void ChangeInto(CInstance* instance, int32_t objectIndex, bool runEvents)
{
    if (!Instance_IsInstance(instance)) {
        Error_Show("not an instance");
        return;
    }
    // An instance already being destroyed has had these events started, so they are not run twice;
    // PreCreate and Create below still run for it.
    if (runEvents && (instance->m_Instflags & INSTANCE_DESTROYING) == 0) {
        Instance_PerformEvent(instance, instance, EVENT_DESTROY, 0);
        Instance_PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
    }
    // Sits between the event pairs so that the first pair runs as the old object and the second as
    // the new one.
    Instance_ChangeObject(instance, objectIndex);
    if (runEvents) {
        Instance_PerformEvent(instance, instance, EVENT_PRE_CREATE, 0);
        Instance_PerformEvent(instance, instance, EVENT_CREATE, 0);
    }
}

// Calls act(instance) for every instance of the room's active list whose
// shape holds the point.
template <typename Act>
void ForEachAtPoint(float x, float y, Act&& act)
{
    if (g_RunWorld == nullptr) return;
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr;) {
        // The successor is read first, because act runs events that may alter the instance and its
        // links.
        CInstance* next = instance->m_pNext;
        if (Instance_CollisionPoint(instance, x, y, true)) act(instance);
        instance = next;
    }
}

}  // namespace

CInstance* Command_CreateInstanceDepth(int32_t objectIndex, float x, float y, int32_t depth,
                                       OVObjectBase* sequenceInstance, OVObjectBase* initialValues)
{
    if (g_RunWorld == nullptr) return nullptr;
    if (!ObjectExistsOrReport(objectIndex, "Creating instance for non-existing object: ")) return nullptr;
    CInstance* instance = g_RunWorld->CreateInstanceAtDepth(x, y, static_cast<float>(depth), objectIndex);
    return FinishCreation(instance, sequenceInstance, initialValues);
}

CInstance* Command_CreateInstanceLayer(int32_t objectIndex, float x, float y, int32_t layerId,
                                       OVObjectBase* sequenceInstance, OVObjectBase* initialValues)
{
    if (!ObjectExistsOrReport(objectIndex, "Creating instance for non-existing object: ")) return nullptr;
    // Having no room counts as a missing layer, so one check covers both and g_RunWorld is known
    // to be set below.
    CLayer* layer = g_RunWorld != nullptr ? g_RunWorld->FindLayerById(layerId) : nullptr;
    if (layer == nullptr) {
        g_DebugConsole->Output("Specified layer does not exist\n");
        return nullptr;
    }
    CInstance* instance = g_RunWorld->CreateInstanceOnLayer(x, y, layer, objectIndex);
    return FinishCreation(instance, sequenceInstance, initialValues);
}

CInstance* Command_CreateInstanceLayerName(int32_t objectIndex, float x, float y, const char* layerName,
                                           OVObjectBase* sequenceInstance, OVObjectBase* initialValues)
{
    if (!ObjectExistsOrReport(objectIndex, "Creating instance for non-existing object: ")) return nullptr;
    // A null name skips the search and is reported as an empty name.
    CLayer* layer = g_RunWorld != nullptr && layerName != nullptr ? g_RunWorld->FindLayerByName(layerName) : nullptr;
    if (layer == nullptr) {
        Error_Show("instance_create_layer :: specified layer \"%s\" does not exist",
                   layerName != nullptr ? layerName : "");
        return nullptr;
    }
    CInstance* instance = g_RunWorld->CreateInstanceOnLayer(x, y, layer, objectIndex);
    return FinishCreation(instance, sequenceInstance, initialValues);
}

void Command_ChangeInstance(CInstance* instance, int32_t objectIndex, bool runEvents)
{
    if (!ObjectExistsOrReport(objectIndex, "Asking to change into non-existing object: ")) return;
    // Only an instance has an object to compare with.
    if (Instance_IsInstance(instance) && instance->i_objectindex == objectIndex) return;
    // Reached only when the object differs: changing into the present object runs no events, even
    // with runEvents set.
    ChangeInto(instance, objectIndex, runEvents);
}

void Command_PositionChange(float x, float y, int32_t objectIndex, bool runEvents)
{
    if (!ObjectExistsOrReport(objectIndex, "Asking to change into non-existing object: ")) return;
    ForEachAtPoint(x, y, [objectIndex, runEvents](CInstance* instance) {
        // The object is compared here for each instance, since those at the point may be of
        // different objects.
        if (instance->i_objectindex != objectIndex) ChangeInto(instance, objectIndex, runEvents);
    });
}

void Instance_DestroyWithEvents(CInstance* instance)
{
    if (!Instance_IsInstance(instance)) {
        Error_Show("not an instance");
        return;
    }
    if ((instance->m_Instflags & INSTANCE_DESTROYING) != 0) return;
    // Set before the events, so a Destroy event that destroys its own instance returns at the
    // check above instead of recursing.
    instance->m_Instflags |= INSTANCE_DESTROYING;
    Instance_PerformEvent(instance, instance, EVENT_DESTROY, 0);
    Instance_PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
    // It stays in every list until the list update; phases and loops skip it by this flag.
    instance->m_Instflags |= INSTANCE_DESTROYED;
    // Reached once per instance, which keeps the count equal to the marked instances awaiting
    // removal.
    ++g_DestroyedInstanceCount;
    // Reports a change only for the snapshot the instance belongs to by its flag.
    if ((instance->m_Instflags & INSTANCE_DEACTIVATED) != 0)
        g_DeactivatedSnapshotChanged = true;
    else
        g_ActiveSnapshotChanged = true;
}

void Command_PositionDestroy(float x, float y)
{
    // Instances already being destroyed may still be met in the active list; the call returns
    // early for them.
    ForEachAtPoint(x, y, [](CInstance* instance) { Instance_DestroyWithEvents(instance); });
}
