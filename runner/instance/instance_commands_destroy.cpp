// Destroying the instances of a target, as instance_destroy asks: with or
// without the Destroy event, and deferred for managed instances while a
// rollback session drives the frame.
#include "runner/core/error/error.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"

int32_t g_PendingDestroyCount = 0;

namespace {

bool ObjectIsManaged(const CInstance* instance)
{
    return instance->m_pObject != nullptr && (instance->m_pObject->m_flags & OBJECT_MANAGED) != 0;
}

// The session removes the instance once the frame is confirmed; until then
// it stays in place, marked, and a second request changes nothing.
void DeferDestruction(CInstance* instance, bool runDestroyEvent)
{
    if ((instance->m_Instflags & INSTANCE_DESTRUCTION_PENDING) != 0) return;
    instance->m_Instflags |= INSTANCE_DESTRUCTION_PENDING;
    ++g_PendingDestroyCount;
    instance->m_destroyFrame = Run_GetCurrentFrame();
    if (runDestroyEvent)
        instance->m_Instflags |= INSTANCE_PENDING_RUNS_DESTROY;
    else
        instance->m_Instflags &= ~INSTANCE_PENDING_RUNS_DESTROY;
}

void DestroyOne(CInstance* instance, bool runDestroyEvent, bool forced)
{
    if (ObjectIsManaged(instance) && g_ManagedGuardCount != 0)
        Error_Show(
            "Unable to destroy managed object during draw or destroy event and before the rollback start event.");
    if ((instance->m_Instflags & (INSTANCE_DESTROYED | INSTANCE_DEACTIVATED)) != 0) return;
    if (!forced && (instance->m_Instflags & INSTANCE_MANAGED) != 0 && Run_IsRollbackActive()) {
        DeferDestruction(instance, runDestroyEvent);
        return;
    }
    if (runDestroyEvent) {
        Instance_DestroyWithEvents(instance);
        return;
    }
    Instance_PerformEvent(instance, instance, EVENT_CLEAN_UP, 0);
    instance->m_Instflags |= INSTANCE_DESTROYED;
    ++g_DestroyedInstanceCount;
}

}  // namespace

void Instance_Destroy(CInstance* self, CInstance* other, int32_t target, bool runDestroyEvent, bool forced)
{
    ObjectIterator iterator;
    ObjectIter_Begin(&iterator, target, self, other, false);
    for (OVObjectBase* found = ObjectIter_Next(&iterator); found != nullptr; found = ObjectIter_Next(&iterator)) {
        ObjectIter_Advance(&iterator);
        auto* instance = static_cast<CInstance*>(found);
        if (found->m_objectKind != OBJECT_KIND_INSTANCE)
            Instance_DestroyWithEvents(instance);  // reports that it is not an instance
        else
            DestroyOne(instance, runDestroyEvent, forced);
    }
}
