// Counting instances and finding the nearest and the furthest.
#include <cfloat>

#include "runner/instance/instance.h"
#include "runner/instance/instance_commands.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"

namespace {

// Also excludes instances whose change of object waits for the list update:
// the relink list counts them for their new object.
constexpr uint32_t kUncountedInObjectList = INSTANCE_INACTIVE_MASK | INSTANCE_QUEUED_FOR_RELINK;

bool BelongsTo(const CInstance* instance, int32_t objectIndex)
{
    const CObjectDef* object = instance->m_pObject;
    return object != nullptr && (object->m_index == objectIndex || Object_HasAncestor(object, objectIndex));
}

uint32_t CountListed(const InstanceList& list, int32_t objectIndex, uint32_t requiredFlags)
{
    uint32_t count = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        const CInstance* instance = list.items[i];
        if ((instance->m_Instflags & requiredFlags) == requiredFlags && Instance_IsLive(instance) &&
            BelongsTo(instance, objectIndex))
            ++count;
    }
    return count;
}

// Calls visit(instance) for each live instance of the target: -3 the room's
// active list, an object its tree-instances list; an id finds nothing.
template <typename Visit>
void ForEachLiveOfTarget(int32_t target, Visit&& visit)
{
    if (target == -3) {
        for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            if (Instance_IsLive(instance)) visit(instance);
        return;
    }
    if (target >= INSTANCE_FIRST_ID) return;
    const CObjectDef* object = Object_Get(target);
    if (object == nullptr) return;
    for (auto* node = object->m_treeInstances.head; node != nullptr; node = node->next)
        if (Instance_IsLive(node->element)) visit(node->element);
}

float SquaredDistance(const CInstance* instance, float x, float y)
{
    const float dx = instance->i_x - x;
    const float dy = instance->i_y - y;
    return dx * dx + dy * dy;
}

// The first instance whose distance beats every earlier one by the comparison.
template <typename Better>
CInstance* FindBest(float x, float y, int32_t target, float start, Better better)
{
    if (g_RunWorld == nullptr) return nullptr;
    CInstance* best = nullptr;
    float bestDistance = start;
    ForEachLiveOfTarget(target, [&](CInstance* instance) {
        const float distance = SquaredDistance(instance, x, y);
        if (!better(distance, bestDistance)) return;
        best = instance;
        bestDistance = distance;
    });
    return best;
}

}  // namespace

uint32_t Command_InstanceNumber(int32_t target)
{
    if (g_RunWorld == nullptr) return 0;
    if (target == -3) {
        uint32_t count = 0;
        ForEachLiveOfTarget(-3, [&count](CInstance*) { ++count; });
        return count;
    }
    if (target >= INSTANCE_FIRST_ID) {
        const CInstance* instance = Instance_FindById(target);
        return instance != nullptr && Instance_IsLive(instance) ? 1 : 0;
    }
    const CObjectDef* object = Object_Get(target);
    if (object == nullptr) return 0;
    uint32_t count = 0;
    for (auto* node = object->m_treeInstances.head; node != nullptr; node = node->next)
        if ((node->element->m_Instflags & kUncountedInObjectList) == 0) ++count;
    // Instances the list update has not yet moved into the target's lists:
    // a change of object, and an activation this step.
    count += CountListed(g_RelinkList, target, 0);
    count += CountListed(g_ActivationChangeList, target, INSTANCE_IN_DEACTIVATED_LIST);
    return count;
}

CInstance* Command_InstanceNearest(float x, float y, int32_t target)
{
    return FindBest(x, y, target, FLT_MAX, [](float distance, float best) { return distance < best; });
}

CInstance* Command_InstanceFurthest(float x, float y, int32_t target)
{
    return FindBest(x, y, target, -1.0f, [](float distance, float best) { return distance > best; });
}
