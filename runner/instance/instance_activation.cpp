// Activation and deactivation. Only the flag changes here; the room moves the
// instance between its active and deactivated lists at the next list update.
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/instance.h"

namespace {

void SetDeactivatedFlag(CInstance* instance, bool deactivated)
{
    const bool was = (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0;
    if (deactivated)
        instance->m_Instflags |= INSTANCE_DEACTIVATED;
    else
        instance->m_Instflags &= ~INSTANCE_DEACTIVATED;
    if (was != deactivated) {
        g_ActiveSnapshotChanged = true;
        g_DeactivatedSnapshotChanged = true;
    }
}

}  // namespace

void Instance_Deactivate(CInstance* instance)
{
    // One already held in the deactivated list has nowhere to move.
    if ((instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) == 0) g_ActivationChangeList.AppendUnique(instance);
    SetDeactivatedFlag(instance, true);
}

void Instance_Activate(CInstance* instance)
{
    // One that never reached the deactivated list is still in the active list.
    if ((instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) != 0) g_ActivationChangeList.AppendUnique(instance);
    if ((instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) CollisionTree_MarkDirty(instance);
    SetDeactivatedFlag(instance, false);
}

void Instance_SetDeactivated(CInstance* instance, bool deactivated)
{
    if (!deactivated && (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0) CollisionTree_MarkDirty(instance);
    SetDeactivatedFlag(instance, deactivated);
}
