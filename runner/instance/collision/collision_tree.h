// The collision index: one R-tree over the bounding boxes of the instances
// that can take part in collisions, so that the collision phase and the
// collision queries visit only instances whose boxes overlap.
//
// By default it holds the instances of objects that take part in collision
// events (object flag 0x8) and solid instances. Other objects join on their
// first query (object flag 0x20), and a query over all instances makes every
// object eligible for the rest of the run (g_CollisionAllObjects). Instance
// changes reach the index through CollisionTree_MarkDirty, which queues the
// instance; the queued boxes are recomputed before the next collision phase
// or query.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runner/instance/collision/collision_tree_rtree.h"
#include "runner/instance/instance.h"

class CObjectDef;

constexpr int32_t COLLISION_TREE_NODES_PER_BLOCK = 1024;

// The index; null until first needed.
extern RTree* g_CollisionTree;
// Set by the first query over all instances and never cleared.
extern bool g_CollisionAllObjects;
// Instances with one of these flags stay out of the index when it is
// (re)filled: destroyed, deactivated, already in the index, destroy pending;
// managed too while a rollback game runs.
extern uint32_t g_CollisionExcludeMask;
constexpr uint32_t COLLISION_EXCLUDE_DEFAULT = 0x108003;

// A list of instances linked through one of their InstanceListLink members.
// New entries go to the front; an instance already in the list moves there.
class CollisionInstanceList {
public:
    explicit CollisionInstanceList(size_t linkOffset);
    CollisionInstanceList(const CollisionInstanceList&) = delete;
    CollisionInstanceList& operator=(const CollisionInstanceList&) = delete;

    void PushFront(CInstance* instance);
    void PushBack(CInstance* instance);
    void Remove(CInstance* instance);
    void Clear();
    bool Contains(const CInstance* instance) const;
    bool Empty() const { return m_head.next == &m_head; }
    // The first instance, or null.
    CInstance* Front() const;
    // The instance after this one, or null at the end.
    CInstance* Next(const CInstance* instance) const;
    int32_t Count() const { return m_count; }

private:
    InstanceListLink* LinkOf(const CInstance* instance) const;
    CInstance* InstanceOf(const InstanceListLink* link) const;
    void InsertAfter(InstanceListLink* position, CInstance* instance);

    InstanceListLink m_head;  // the list is a ring through this link
    size_t m_linkOffset;
    int32_t m_count = 0;
};

// Instances whose index entries must be refreshed before the next collision
// phase or query.
extern CollisionInstanceList g_CollisionUpdateList;
// Instances whose collisions the next collision phase looks for.
extern CollisionInstanceList g_CollisionCandidateList;

// An instance entered the current room (room start, creation, a loaded
// game): its box is computed, which enters it when it is eligible, and it
// becomes a candidate.
void CollisionTree_AddInstance(CInstance* instance);
// Something that can move or reshape the instance's box, or change whether
// it belongs in the index, changed.
void CollisionTree_MarkDirty(CInstance* instance);
// Makes the instance a candidate of the next collision phase when its object
// takes part in collision events.
void CollisionTree_QueueCandidate(CInstance* instance);
// Called by the bounding-box computation when asked to update the index:
// moves the instance's entry from the old box (left, top, right, bottom) to
// its current one, entering it when it is eligible.
void CollisionTree_UpdateInstance(CInstance* instance, const float* oldBox);
// Takes the instance's entry out of the index and the instance off both lists.
void CollisionTree_RemoveInstance(CInstance* instance);
// Recomputes the boxes of the update list's live instances and empties it.
void CollisionTree_FlushUpdates();
// Room end and game end: an empty index and empty lists.
void CollisionTree_Reset();
// Builds the index anew from the current room's active instances; with
// clearTargetFlags the objects that joined on a query leave again.
void CollisionTree_Rebuild(bool clearTargetFlags);
// Rebuilds so far (for tests and benchmarks of the callers that avoid them).
extern uint64_t g_CollisionTreeRebuildCount;
// No index at all until the next rebuild: removals from it cost nothing.
void CollisionTree_Drop();
// A rollback game keeps managed instances out of the index while it runs.
void CollisionTree_ExcludeManaged();
void CollisionTree_IncludeManaged();

// Whether instances of the object may be in the index at all. Every object
// definition may; an instance without one may not.
bool CollisionTree_ObjectTakesPart(const CObjectDef* object);
// The instance's box with min not above max, as the index holds it.
RTreeBox CollisionTree_InstanceBox(const CInstance* instance);

// How a collision query for a target (-3 all instances, 0 to 99999 an
// object, 100000 and up an instance id) is answered.
enum CollisionRoute : int32_t {
    COLLISION_ROUTE_NONE = -1,   // no instance can match
    COLLISION_ROUTE_INDEX = 1,   // search the index
    COLLISION_ROUTE_DIRECT = 2,  // test the target's instances directly
};
// Decides the route; for an object target *object is its definition (null
// when it does not exist). Brings the target's instances into the index when
// the index route needs them there.
CollisionRoute CollisionTree_PrepareTarget(int32_t target, CObjectDef** object);

// The query under way. The commands fill it, clearing the first hit, after
// CollisionTree_FlushUpdates, and search with one of the callbacks below
// (the context is the query).
struct CollisionQuery {
    int32_t target = -3;
    float x1 = 0.0f;
    float y1 = 0.0f;
    float x2 = 0.0f;
    float y2 = 0.0f;
    bool precise = false;
    bool notMe = false;
    CInstance* self = nullptr;
    // With a result list every hit is appended and the search goes on;
    // without one the first hit ends it. The list built-ins turn the hits
    // into values of their data-structure list.
    std::vector<CInstance*>* results = nullptr;
    CInstance* firstHit = nullptr;
    // Place-empty and place-free answers; cleared at the first instance met.
    bool empty = true;
    bool free = true;
};
extern CollisionQuery g_CollisionQuery;

// Search callbacks; each takes the CollisionQuery as its context.
bool CollisionQuery_Line(CInstance* instance, void* query);
bool CollisionQuery_Rectangle(CInstance* instance, void* query);
bool CollisionQuery_Place(CInstance* instance, void* query);
bool CollisionQuery_PlaceEmpty(CInstance* instance, void* query);
bool CollisionQuery_PlaceFree(CInstance* instance, void* query);
