// The instance lists the activation built-ins walk.
#include "runner/instance/instance.h"
#include "runner/instance/instance_builtins.h"
#include "runner/instance/instance_world.h"

namespace {

// Gathers the room's instances into two shared vectors, sorted by their flags and not by the room
// list that holds them. Each request empties and refills its vector, so a returned reference shows
// new contents after the next request, and a loop over it must not ask for the same list again.
std::vector<CInstance*> s_active;
std::vector<CInstance*> s_deactivated;

bool HeldDeactivated(const CInstance* instance)
{
    return (instance->m_Instflags & INSTANCE_INACTIVE_MASK) == INSTANCE_DEACTIVATED;
}

}  // namespace

const std::vector<CInstance*>& InstanceList_Active()
{
    s_active.clear();
    // Cleared because the list is about to match the room again.
    g_ActiveSnapshotChanged = false;
    if (g_RunWorld == nullptr) return s_active;
    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext)
        if (Instance_IsLive(instance)) s_active.push_back(instance);
    // Instances activated this step stay in the deactivated list until the update.
    if (g_ActivationChangeList.count > 0)
        for (CInstance* instance = g_RunWorld->m_Deactive.first; instance != nullptr; instance = instance->m_pNext)
            if (Instance_IsLive(instance)) s_active.push_back(instance);
    return s_active;
}

const std::vector<CInstance*>& InstanceList_Deactivated(void (*visit)(CInstance* instance))
{
    s_deactivated.clear();
    g_DeactivatedSnapshotChanged = false;
    if (g_RunWorld == nullptr) return s_deactivated;
    // Instances deactivated this step are still linked in the active list until the update.
    if (g_ActivationChangeList.count > 0)
        for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            if (HeldDeactivated(instance)) s_deactivated.push_back(instance);
    for (CInstance* instance = g_RunWorld->m_Deactive.first; instance != nullptr; instance = instance->m_pNext)
        if (HeldDeactivated(instance)) s_deactivated.push_back(instance);
    // Visiting starts after gathering is complete, so flags changed by a visit cannot affect which
    // instances were collected.
    if (visit != nullptr)
        for (CInstance* instance : s_deactivated) visit(instance);
    return s_deactivated;
}
