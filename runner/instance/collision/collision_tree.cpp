// Keeping the collision index current: which instances it holds, how their
// changes reach it, and its reset and rebuild.
#include "runner/instance/collision/collision_tree.h"

#include <algorithm>

#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"

RTree* g_CollisionTree = nullptr;
bool g_CollisionAllObjects = false;
uint32_t g_CollisionExcludeMask = COLLISION_EXCLUDE_DEFAULT;

namespace {

constexpr uint32_t kObjectWantsIndex = OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE;

bool InTree(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_IN_COLLISION_TREE) != 0; }

// The object's flags say it is in the index, or the instance is solid.
bool WantedInIndex(const CInstance* instance)
{
    const CObjectDef* object = instance->m_pObject;
    return (object != nullptr && (object->m_flags & kObjectWantsIndex) != 0) ||
           (instance->m_Instflags & INSTANCE_SOLID) != 0;
}

RTree& Tree()
{
    if (g_CollisionTree == nullptr) g_CollisionTree = new RTree(COLLISION_TREE_NODES_PER_BLOCK);
    return *g_CollisionTree;
}

RTreeBox Normalised(const float* box)
{
    return {std::min(box[0], box[2]), std::min(box[1], box[3]), std::max(box[0], box[2]), std::max(box[1], box[3])};
}

// A box that changed without an update leaves the entry where the box does
// not lead; the whole tree's cover finds it anyway.
void RemoveEntry(CInstance* instance, const RTreeBox& box)
{
    if (g_CollisionTree->Remove(box, instance)) g_CollisionTree->Remove(g_CollisionTree->Cover(), instance);
}

}  // namespace

bool CollisionTree_ObjectTakesPart(const CObjectDef* object) { return object != nullptr; }

RTreeBox CollisionTree_InstanceBox(const CInstance* instance) { return Normalised(instance->i_bbox); }

void CollisionTree_AddInstance(CInstance* instance)
{
    Tree();
    Instance_ComputeBoundingBox(instance, true);
    CollisionTree_QueueCandidate(instance);
}

void CollisionTree_MarkDirty(CInstance* instance)
{
    // In the all-instances mode every instance may be in the index, also
    // after a rebuild has cleared the flags that objects got from queries.
    if (WantedInIndex(instance) || g_CollisionAllObjects) g_CollisionUpdateList.PushFront(instance);
    CollisionTree_QueueCandidate(instance);
}

void CollisionTree_QueueCandidate(CInstance* instance)
{
    const CObjectDef* object = instance->m_pObject;
    if (object != nullptr && (object->m_flags & OBJECT_COLLISION_EVENTS) != 0)
        g_CollisionCandidateList.PushFront(instance);
}

void CollisionTree_UpdateInstance(CInstance* instance, const float* oldBox)
{
    if (!InTree(instance) && !Instance_IsLive(instance)) return;
    const CObjectDef* object = instance->m_pObject;
    if (!CollisionTree_ObjectTakesPart(object)) return;
    if (!g_CollisionAllObjects && !WantedInIndex(instance)) return;
    if ((instance->m_Instflags & INSTANCE_MANAGED) != 0 && g_RollbackGameRunning) return;

    RTree& tree = Tree();
    if (InTree(instance)) RemoveEntry(instance, Normalised(oldBox));
    tree.Insert(CollisionTree_InstanceBox(instance), instance);
    instance->m_Instflags |= INSTANCE_IN_COLLISION_TREE;
}

void CollisionTree_RemoveInstance(CInstance* instance)
{
    if (g_CollisionTree != nullptr && InTree(instance)) {
        RemoveEntry(instance, CollisionTree_InstanceBox(instance));
        instance->m_Instflags &= ~INSTANCE_IN_COLLISION_TREE;
    }
    g_CollisionUpdateList.Remove(instance);
    g_CollisionCandidateList.Remove(instance);
}

void CollisionTree_FlushUpdates()
{
    // Taken off only after its box is computed: the computation can mark the
    // instance again, and the list is to end empty.
    while (CInstance* instance = g_CollisionUpdateList.Front()) {
        if (Instance_IsLive(instance)) Instance_ComputeBoundingBox(instance, true);
        g_CollisionUpdateList.Remove(instance);
    }
}

void CollisionTree_Reset()
{
    delete g_CollisionTree;
    g_CollisionTree = new RTree(COLLISION_TREE_NODES_PER_BLOCK);
    g_CollisionUpdateList.Clear();
    g_CollisionCandidateList.Clear();
}

uint64_t g_CollisionTreeRebuildCount = 0;

void CollisionTree_Drop()
{
    delete g_CollisionTree;
    g_CollisionTree = nullptr;
    g_CollisionUpdateList.Clear();
    g_CollisionCandidateList.Clear();
}

void CollisionTree_Rebuild(bool clearTargetFlags)
{
    ++g_CollisionTreeRebuildCount;
    delete g_CollisionTree;
    g_CollisionTree = new RTree(COLLISION_TREE_NODES_PER_BLOCK);
    if (g_RunWorld == nullptr) return;
    if (clearTargetFlags)
        Object_ForEach([](CObjectDef* object, void*) { object->m_flags &= ~OBJECT_IN_COLLISION_TREE; }, nullptr);

    for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext) {
        instance->m_Instflags = (instance->m_Instflags & ~INSTANCE_IN_COLLISION_TREE) | INSTANCE_BBOX_DIRTY;
        if (WantedInIndex(instance)) {
            g_CollisionUpdateList.PushFront(instance);
            CollisionTree_QueueCandidate(instance);
        }
        if ((instance->m_Instflags & g_CollisionExcludeMask) == 0 && CollisionTree_ObjectTakesPart(instance->m_pObject))
            Instance_ComputeBoundingBox(instance, true);
    }
    for (CInstance* instance = g_RunWorld->m_Deactive.first; instance != nullptr; instance = instance->m_pNext)
        instance->m_Instflags &= ~INSTANCE_IN_COLLISION_TREE;
}

void CollisionTree_ExcludeManaged()
{
    g_CollisionExcludeMask |= INSTANCE_MANAGED;
    CollisionTree_Rebuild(true);
}

void CollisionTree_IncludeManaged()
{
    g_CollisionExcludeMask &= ~INSTANCE_MANAGED;
    CollisionTree_Rebuild(true);
}
