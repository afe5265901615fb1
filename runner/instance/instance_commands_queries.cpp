// The collision query commands: a direct walk over the target's instances,
// or a search of the collision index when the target's route says so.
#include <algorithm>

#include "runner/core/error/error.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/collision/instance_commands_collision.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/motion/instance_motion.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"

namespace {

// Calls visit(instance) for each instance of the target, whatever its
// flags, until visit answers false.
template <typename Visit>
void WalkTarget(int32_t target, Visit&& visit)
{
    // The world is used without a null test, so callers must check g_RunWorld before they walk.
    // The next link is read after the visit, so visit must not unlink the instance.
    if (target == -3) {
        for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            if (!visit(instance)) return;
        return;
    }
    if (target >= INSTANCE_FIRST_ID) {
        // An id names at most one instance, so the answer of visit has nothing to stop and is
        // ignored.
        if (CInstance* instance = Instance_FindById(target)) visit(instance);
        return;
    }
    const CObjectDef* object = Object_Get(target);
    if (object == nullptr) return;
    for (auto* node = object->m_treeInstances.head; node != nullptr; node = node->next)
        if (!visit(node->element)) return;
}

// The direct walk of the queries: live instances (not self with notMe) that pass the test.
template <typename Test>
CInstance* DirectWalk(const CollisionQuery& query, Test&& test)
{
    // Only an instance has an id to leave out: collision_ellipse passes not-me
    // on for any self, and a struct's fields end before where an id would be.
    if (query.notMe && query.target >= INSTANCE_FIRST_ID && Instance_IsInstance(query.self) &&
        query.self->i_id == query.target)
        return nullptr;
    // Stays null when a result list is given: hits then go into the list and the walk runs to its
    // end. A null answer means "nothing found" only without a list.
    CInstance* found = nullptr;
    WalkTarget(query.target, [&](CInstance* instance) {
        // The shape test comes last, so it runs only for live instances that are not excluded.
        // Answering true here means "keep walking", not "hit".
        if (!Instance_IsLive(instance) || (query.notMe && instance == query.self) || !test(instance)) return true;
        if (query.results != nullptr) {
            query.results->push_back(instance);
            return true;
        }
        found = instance;
        return false;
    });
    return found;
}

// Fills only what all queries share. The corners are set separately on the index routes, and
// firstHit, empty and free keep their initial values until a search callback changes them. The
// list still belongs to the caller.
CollisionQuery MakeQuery(CInstance* self, int32_t target, bool precise, bool notMe, InstanceResults* list)
{
    CollisionQuery query;
    query.self = self;
    query.target = target;
    query.precise = precise;
    query.notMe = notMe;
    query.results = list;
    return query;
}

// Scripts may give corners in any order, but a search box needs its minimum first: (50, 10) to
// (20, 40) becomes {20, 10, 50, 40}.
RTreeBox SortedBox(float x1, float y1, float x2, float y2)
{
    return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

RTreeBox SortedBox(const float box[4]) { return SortedBox(box[0], box[1], box[2], box[3]); }

// Self is moved for a test and put back, box values included, however it ends.
class MovedSelf {
public:
    // The old position and box are noted before the move, as the move overwrites the position.
    // Self must be a real instance and outlive this object.
    MovedSelf(CInstance* self, float x, float y) : m_self(self), m_x(self->i_x), m_y(self->i_y)
    {
        std::copy(self->i_bbox, self->i_bbox + 4, m_box);
        Instance_SetPosition(self, x, y);
    }
    ~MovedSelf()
    {
        // The position goes back first and the noted box is written last, so nothing done by
        // Instance_SetPosition can replace the restored values.
        Instance_SetPosition(m_self, m_x, m_y);
        if (m_restoreBox) std::copy(m_box, m_box + 4, m_self->i_bbox);
    }
    // A copy would move self back a second time, possibly after later code had placed it
    // elsewhere.
    MovedSelf(const MovedSelf&) = delete;
    MovedSelf& operator=(const MovedSelf&) = delete;

    // The box noted before the move comes back; it stays marked out of date.
    void RestoreBox() { m_restoreBox = true; }

private:
    CInstance* m_self;
    float m_x;
    float m_y;
    float m_box[4];
    // While false, the destructor puts back only the position and writes no box values itself.
    bool m_restoreBox = false;
};

}  // namespace

// Point queries always walk the target directly and never consult the collision index. The lambda
// may capture by reference because the walk ends before this method returns.
CInstance* Command_CollisionPoint(CInstance* self, float x, float y, int32_t target, bool precise, bool notMe,
                                  InstanceResults* list)
{
    if (g_RunWorld == nullptr) return nullptr;
    const CollisionQuery query = MakeQuery(self, target, precise, notMe, list);
    return DirectWalk(query, [&](CInstance* instance) { return Instance_CollisionPoint(instance, x, y, precise); });
}

// Takes the direct walk like the point query, and hands the corners to the shape test in the order
// given.
CInstance* Command_CollisionEllipse(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                    bool precise, bool notMe, InstanceResults* list)
{
    if (g_RunWorld == nullptr) return nullptr;
    const CollisionQuery query = MakeQuery(self, target, precise, notMe, list);
    return DirectWalk(
        query, [&](CInstance* instance) { return Instance_CollisionEllipse(instance, x1, y1, x2, y2, precise); });
}

// Asks for the target's route first: no route answers null, the direct route tests instance by
// instance, and otherwise the collision index is searched.
CInstance* Command_CollisionLine(CInstance* self, float x1, float y1, float x2, float y2, int32_t target, bool precise,
                                 bool notMe, InstanceResults* list)
{
    if (g_RunWorld == nullptr) return nullptr;
    CollisionQuery query = MakeQuery(self, target, precise, notMe, list);
    CObjectDef* object = nullptr;
    const CollisionRoute route = CollisionTree_PrepareTarget(target, &object);
    if (route == COLLISION_ROUTE_NONE) return nullptr;
    if (route == COLLISION_ROUTE_DIRECT)
        return DirectWalk(
            query, [&](CInstance* instance) { return Instance_CollisionLine(instance, x1, y1, x2, y2, precise); });
    // Waiting changes must reach the index before the search, or it would work on outdated boxes.
    CollisionTree_FlushUpdates();
    // The callback receives only the query, so the end points have to travel in it.
    query.x1 = x1, query.y1 = y1, query.x2 = x2, query.y2 = y2;
    // The search wants a hit counter, but its value is not used here; the answer comes from
    // query.firstHit.
    int32_t hits = 0;
    g_CollisionTree->SearchLine(RTreeLine_Between(x1, y1, x2, y2), &hits, CollisionQuery_Line, &query);
    return query.firstHit;
}

CInstance* Command_CollisionRectangle(CInstance* self, float x1, float y1, float x2, float y2, int32_t target,
                                      bool precise, bool notMe, InstanceResults* list)
{
    if (g_RunWorld == nullptr) return nullptr;
    CollisionQuery query = MakeQuery(self, target, precise, notMe, list);
    CObjectDef* object = nullptr;
    const CollisionRoute route = CollisionTree_PrepareTarget(target, &object);
    if (route == COLLISION_ROUTE_NONE) return nullptr;
    if (route == COLLISION_ROUTE_DIRECT)
        return DirectWalk(
            query, [&](CInstance* instance) { return Instance_CollisionRectangle(instance, x1, y1, x2, y2, precise); });
    CollisionTree_FlushUpdates();
    query.x1 = x1, query.y1 = y1, query.x2 = x2, query.y2 = y2;
    // Only the search box is sorted; the query keeps the corners as the caller gave them.
    g_CollisionTree->Search(SortedBox(x1, y1, x2, y2), CollisionQuery_Rectangle, &query);
    return query.firstHit;
}

CInstance* Command_InstancePosition(float x, float y, int32_t target, InstanceResults* list)
{
    if (g_RunWorld == nullptr) return nullptr;
    // There is no self, and notMe is false, so the instance that asks can be found as well.
    // DirectWalk reads query.self only when notMe is set, which makes the null acceptable.
    const CollisionQuery query = MakeQuery(nullptr, target, true, false, list);
    return DirectWalk(query, [&](CInstance* instance) { return Instance_CollisionPoint(instance, x, y, true); });
}

bool Command_PositionOccupied(float x, float y, int32_t target)
{
    // The list must be null here: with one, the command would answer null even after hits.
    return Command_InstancePosition(x, y, target, nullptr) != nullptr;
}

// Tests self as if it stood at (x, y), then puts it back. Without a world it answers null before
// self is checked, so no error is shown in that case.
CInstance* Command_InstancePlace(CInstance* self, float x, float y, int32_t target, InstanceResults* list)
{
    if (g_RunWorld == nullptr || !Command_RequireInstanceSelf(self)) return nullptr;
    CollisionQuery query = MakeQuery(self, target, true, false, list);
    CObjectDef* object = nullptr;
    const CollisionRoute route = CollisionTree_PrepareTarget(target, &object);
    if (route == COLLISION_ROUTE_NONE) return nullptr;
    if (route == COLLISION_ROUTE_DIRECT) {
        // Self stays moved until the walk has finished, because the destructor runs after the
        // return value is computed.
        MovedSelf moved(self, x, y);
        moved.RestoreBox();
        // The test is false for an instance against itself: self is never found.
        return DirectWalk(query,
                          [self](CInstance* instance) { return Instance_CollisionInstance(instance, self, true); });
    }
    CollisionTree_FlushUpdates();
    // The box at home must be up to date before MovedSelf notes it, or outdated values would be
    // put back. With self at x 100 and a box from 90 to 110, a test at x 200 searches 190 to 210
    // and then restores 90 to 110.
    if ((self->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(self, true);
    MovedSelf moved(self, x, y);
    moved.RestoreBox();
    // The box at (x, y) is for this search only: the index keeps the one at home.
    Instance_ComputeBoundingBox(self, false);
    g_CollisionTree->Search(SortedBox(self->i_bbox), CollisionQuery_Place, &query);
    return query.firstHit;
}

bool Instance_PlaceMeetingAny(CInstance* self, int32_t target, float x, float y)
{
    // Checked here as well as in the command, so a wrong self is reported even when there is no
    // world.
    if (!Command_RequireInstanceSelf(self)) return false;
    return Command_InstancePlace(self, x, y, target, nullptr) != nullptr;
}

bool Command_PlaceEmpty(CInstance* self, float x, float y, int32_t target)
{
    // True means that nothing is in the way, so a missing world or a wrong self counts as empty,
    // the opposite of the null from Command_InstancePlace.
    if (g_RunWorld == nullptr || !Command_RequireInstanceSelf(self)) return true;
    CObjectDef* object = nullptr;
    // Only the index route searches the tree; every other route falls through to the walk below.
    if (CollisionTree_PrepareTarget(target, &object) == COLLISION_ROUTE_INDEX) {
        CollisionTree_FlushUpdates();
        MovedSelf moved(self, x, y);
        Instance_ComputeBoundingBox(self, true);
        CollisionQuery query = MakeQuery(self, target, true, false, nullptr);
        g_CollisionTree->Search(SortedBox(self->i_bbox), CollisionQuery_PlaceEmpty, &query);
        return query.empty;
    }
    MovedSelf moved(self, x, y);
    bool empty = true;
    // No flag test first (but for an id): the instance test itself passes over
    // dead instances, so one deactivated in this step still counts.
    WalkTarget(target, [&](CInstance* instance) {
        if (target >= INSTANCE_FIRST_ID && !Instance_IsLive(instance)) return true;
        empty = !Instance_CollisionInstance(instance, self, true);
        // The first collision makes empty false, and that same value stops the walk, so a later
        // miss cannot turn it back to true.
        return empty;
    });
    return empty;
}

bool Command_PlaceFree(CInstance* self, float x, float y)
{
    // As in Command_PlaceEmpty, a self that is not an instance is reported and then counts as
    // free.
    if (!Command_RequireInstanceSelf(self)) return true;
    if (g_RollbackGameRunning && g_RunWorld != nullptr) {
        // Managed instances are out of the index while a rollback game runs.
        MovedSelf moved(self, x, y);
        // The solid flag is tested before the collision. Self may be in this list too, but the
        // test is false for an instance against itself.
        for (CInstance* instance = g_RunWorld->m_Active.first; instance != nullptr; instance = instance->m_pNext)
            if ((instance->m_Instflags & INSTANCE_SOLID) != 0 && Instance_CollisionInstance(instance, self, true))
                return false;
        return true;
    }
    // This method does not go through CollisionTree_PrepareTarget, yet it uses the index below, so
    // it has to create one when there is none.
    if (g_CollisionTree == nullptr) g_CollisionTree = new RTree(COLLISION_TREE_NODES_PER_BLOCK);
    CollisionTree_FlushUpdates();
    MovedSelf moved(self, x, y);
    Instance_ComputeBoundingBox(self, true);
    CollisionQuery query = MakeQuery(self, -3, true, false, nullptr);
    g_CollisionTree->Search(SortedBox(self->i_bbox), CollisionQuery_PlaceFree, &query);
    // The answer is taken before the destructor of moved puts self back.
    return query.free;
}

// Guards the methods that move self, since MovedSelf reads instance fields at once. It only
// reports and answers false; each caller picks its own fallback.
bool Command_RequireInstanceSelf(const CInstance* self)
{
    if (Instance_IsInstance(self)) return true;
    Error_Show("current self is not an instance");
    return false;
}
