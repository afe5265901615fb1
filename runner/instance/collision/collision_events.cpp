// The collision event phase and the response to a colliding pair.
#include "runner/instance/collision/collision_events.h"

#include <vector>

#include "runner/assets/sprite.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/events/event_dispatch.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/instance.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/rollback/rollback_state.h"

CollisionPairArray g_CollisionPairs;
uint32_t g_CollisionPass = 0;

void CollisionPairArray::Append(CInstance* self, CInstance* other)
{
    if (count == capacity) {
        capacity = 2 * (capacity > 32 ? capacity : 32);
        items = static_cast<CollisionPair*>(MM_ReAlloc(items, sizeof(CollisionPair) * static_cast<uint64_t>(capacity)));
    }
    items[count++] = {self, other};
}

namespace {

bool HasCollisionEvent(const CInstance* self, const CInstance* other)
{
    return self->m_pObject != nullptr &&
           Object_FindEvent(self->m_pObject, EVENT_COLLISION, other->i_objectindex) != nullptr;
}

// Records the pair unless the other was a candidate earlier in this phase,
// which saw the pair from its side.
bool RecordPair(CInstance* other, void* context)
{
    CInstance* candidate = static_cast<CInstance*>(context);
    if (other == candidate || other->m_lastCollisionPhase == g_CollisionPass) return true;
    if (HasCollisionEvent(candidate, other) || HasCollisionEvent(other, candidate))
        g_CollisionPairs.Append(candidate, other);
    return true;
}

// While a rollback game runs, managed instances find their collisions only
// through the object pairs: searching the index for them as well would run
// their events twice.
bool ManagedInRollback(const CInstance* instance)
{
    return g_RollbackGameRunning && (instance->m_Instflags & INSTANCE_MANAGED) != 0;
}

// Its shape can change while it stands still, so it stays a candidate.
bool HasAnimatedPreciseMask(const CInstance* instance)
{
    if ((instance->m_Instflags & INSTANCE_PRECISE_SHAPE) == 0) return false;
    const CSprite* sprite = Sprite_Get(instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex);
    return sprite != nullptr && sprite->frameCount > 1;
}

// Kept across phases so that the per-frame path does not allocate.
std::vector<CInstance*>& KeptCandidates()
{
    static std::vector<CInstance*> kept;
    return kept;
}

void SearchCandidates()
{
    std::vector<CInstance*>& kept = KeptCandidates();
    kept.clear();
    while (CInstance* candidate = g_CollisionCandidateList.Front()) {
        g_CollisionCandidateList.Remove(candidate);
        if (!Instance_IsLive(candidate) || ManagedInRollback(candidate)) continue;
        g_CollisionTree->Search(CollisionTree_InstanceBox(candidate), RecordPair, candidate);
        if (HasAnimatedPreciseMask(candidate)) kept.push_back(candidate);
        candidate->m_lastCollisionPhase = g_CollisionPass;
    }
}

void MoveBack(CInstance* instance)
{
    Instance_SetPosition(instance, instance->i_xprevious, instance->i_yprevious);
    if (instance->pPath != nullptr) instance->pPath->i_pathposition = instance->pPath->i_pathpositionprevious;
}

void StepAgain(CInstance* instance)
{
    Instance_UpdatePath(instance);
    Instance_SetPosition(instance, instance->i_x + instance->i_hspeed, instance->i_y + instance->i_vspeed);
}

bool EitherSolid(const CInstance* a, const CInstance* b)
{
    return ((a->m_Instflags | b->m_Instflags) & INSTANCE_SOLID) != 0;
}

bool Deactivated(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_DEACTIVATED) != 0; }

// What follows the exact test and the other's queueing: solid instances are
// held back, the events run both ways, and a solid pair steps again unless
// that collides.
void Respond(CInstance* a, CInstance* b, bool refreshBoxes)
{
    if (EitherSolid(a, b)) {
        MoveBack(a);
        MoveBack(b);
    }
    Instance_PerformEvent(a, b, EVENT_COLLISION, b->i_objectindex);
    Instance_PerformEvent(b, a, EVENT_COLLISION, a->i_objectindex);
    if (!EitherSolid(a, b)) return;
    StepAgain(a);
    StepAgain(b);
    if (Instance_CollisionInstance(a, b, refreshBoxes)) {
        MoveBack(a);
        MoveBack(b);
    }
}

// Managed instances stay out of the index while a rollback game runs: their
// collisions come from the object pairs with collision events.
void RespondToManagedPairs()
{
    CollisionPair_ForEach(
        [](uint64_t key, void*) {
            CObjectDef* first = Object_Get(static_cast<int32_t>(key >> 32));
            CObjectDef* second = Object_Get(static_cast<int32_t>(key & 0xFFFFFFFFu));
            if (first == nullptr || second == nullptr) return;
            if (((first->m_flags | second->m_flags) & OBJECT_MANAGED) == 0) return;
            for (auto* nodeA = first->m_ownInstances.head; nodeA != nullptr; nodeA = nodeA->next) {
                for (auto* nodeB = second->m_ownInstances.head; nodeB != nullptr; nodeB = nodeB->next) {
                    CInstance* a = nodeA->element;
                    CInstance* b = nodeB->element;
                    if (!Instance_IsLive(a) || !Instance_IsLive(b)) continue;
                    if (Instance_CollisionInstance(a, b, true)) Respond(a, b, true);
                }
            }
        },
        nullptr);
}

}  // namespace

void CollisionPair_Respond(CInstance* self, CInstance* other)
{
    if (!Instance_CollisionInstance(self, other, false)) return;
    if (Deactivated(self) || Deactivated(other)) return;
    // The other becomes a candidate again, so a lasting contact is found again
    // next phase. The managed pairs of a rollback game are found without it.
    CollisionTree_QueueCandidate(other);
    Respond(self, other, false);
}

void HandleCollision()
{
    g_CollisionPairs.count = 0;
    if (g_CollisionTree != nullptr) {
        CollisionTree_FlushUpdates();
        SearchCandidates();
    }
    ++g_CollisionPass;
    g_CollisionCandidateList.Clear();
    for (CInstance* instance : KeptCandidates()) g_CollisionCandidateList.PushBack(instance);
    KeptCandidates().clear();

    // Event code cannot add pairs to the running phase: what it changes is
    // queued for the next one.
    for (int32_t i = 0; i < g_CollisionPairs.count; ++i)
        CollisionPair_Respond(g_CollisionPairs.items[i].self, g_CollisionPairs.items[i].other);
    if (g_RollbackGameRunning) RespondToManagedPairs();
}
