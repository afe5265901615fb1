// Collision queries through the index: the route for a target, bringing the
// target's instances into the index on first use, and the search callbacks.
#include "runner/assets/sprite.h"
#include "runner/instance/collision/collision_tree.h"
#include "runner/instance/collision/instance_collision.h"
#include "runner/instance/instance_bbox.h"
#include "runner/instance/object/object_def.h"
#include "runner/rollback/rollback_state.h"

// Chooses how a collision query's target is to be answered and judges the instances that a tree
// search finds. CollisionTree_PrepareTarget has to run before a search: it creates the tree if
// there is none and enters the instances of objects the index has not held so far. The callbacks
// take a CollisionQuery as their context, drop instances that do not qualify, run the shape test
// and write the outcome back into the same query. Their answer steers the search: true goes on to
// the next entry, false ends it.
CollisionQuery g_CollisionQuery;

namespace {

// Enters an instance that a query wants found, its box brought up to date
// first (without the index update, which would refuse an object not yet
// marked as wanted).
void EnterForQuery(CInstance* instance)
{
    if ((instance->m_Instflags & INSTANCE_BBOX_DIRTY) != 0) Instance_ComputeBoundingBox(instance, false);
    // The tree stores its own copy of this box, and a removal looks only under the box it is
    // given, so the box must be current before the entry is made.
    g_CollisionTree->Insert(CollisionTree_InstanceBox(instance), instance);
    instance->m_Instflags |= INSTANCE_IN_COLLISION_TREE;
}

bool HasCollisionSprite(const CInstance* instance)
{
    // A mask index of 0 or more takes precedence, 0 being a valid index; with mask -1 and sprite
    // 4, sprite 4 is looked up.
    return Sprite_Exists(instance->i_maskindex >= 0 ? instance->i_maskindex : instance->i_spriteindex);
}

// A query over all instances makes every object wanted in the index from now on.
void EnterAllObjects()
{
    // Once set, this keeps CollisionTree_PrepareTarget from repeating the walk and sends later
    // object targets straight to the index.
    g_CollisionAllObjects = true;
    Object_ForEach(
        [](CObjectDef* object, void*) {
            // Insert does not look for an existing entry, so walking an object that is already
            // marked could enter its instances twice.
            if ((object->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) != 0) return;
            object->m_flags |= OBJECT_IN_COLLISION_TREE;
            for (auto* node = object->m_ownInstances.head; node != nullptr; node = node->next) {
                CInstance* instance = node->element;
                if ((instance->m_Instflags & g_CollisionExcludeMask) == 0 && HasCollisionSprite(instance))
                    EnterForQuery(instance);
            }
        },
        nullptr);
}

void EnterObjectTree(CObjectDef* object)
{
    Object_MarkCollisionTree(object);
    for (auto* node = object->m_treeInstances.head; node != nullptr; node = node->next)
        if ((node->element->m_Instflags & g_CollisionExcludeMask) == 0) EnterForQuery(node->element);
}

// Dead and deactivated instances never answer a query; then the target decides.
bool PassesFilter(const CInstance* instance, const CollisionQuery& query)
{
    if (!Instance_IsLive(instance)) return false;
    // Target -3 stands for all instances, so being live is enough.
    if (query.target == -3) return true;
    if (query.target >= INSTANCE_FIRST_ID) return instance->i_id == query.target;
    const CObjectDef* object = instance->m_pObject;
    // A target object also matches through ancestry, so a query for a parent finds instances of
    // its descendants.
    return object != nullptr && (object->m_index == query.target || Object_HasAncestor(object, query.target));
}

// Without a result list the first hit ends the search.
bool Hit(CInstance* instance, CollisionQuery& query)
{
    // The false returned here travels up through every level of the tree search; collecting into a
    // list needs true to keep it going.
    if (query.results == nullptr) {
        query.firstHit = instance;
        return false;
    }
    query.results->push_back(instance);
    return true;
}

}  // namespace

CollisionRoute CollisionTree_PrepareTarget(int32_t target, CObjectDef** object)
{
    if (g_CollisionTree == nullptr) g_CollisionTree = new RTree(COLLISION_TREE_NODES_PER_BLOCK);
    if (g_RollbackGameRunning && target >= 0 && target < INSTANCE_FIRST_ID) {
        const CObjectDef* definition = Object_Get(target);
        if (definition != nullptr && (definition->m_flags & OBJECT_MANAGED) != 0) return COLLISION_ROUTE_DIRECT;
    }
    // A target from INSTANCE_FIRST_ID up names a single instance, for which a tree search gains
    // nothing.
    if (target >= INSTANCE_FIRST_ID) return COLLISION_ROUTE_DIRECT;
    if (target == -3) {
        if (!g_CollisionAllObjects) EnterAllObjects();
        return COLLISION_ROUTE_INDEX;
    }

    // The returns above leave the caller's object pointer unwritten; from here on it is set, to
    // null if the lookup fails.
    CObjectDef* definition = Object_Get(target);
    *object = definition;
    // The count is at least 1 past this line. With a root at level 2, one instance is tested
    // directly and two go on to the index.
    if (definition == nullptr || definition->m_treeInstances.count == 0) return COLLISION_ROUTE_NONE;
    // So few instances are cheaper to test than a descent through the tree.
    if (definition->m_treeInstances.count < g_CollisionTree->Root()->level) return COLLISION_ROUTE_DIRECT;
    if ((definition->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) != 0 || g_CollisionAllObjects)
        return COLLISION_ROUTE_INDEX;
    EnterObjectTree(definition);
    return COLLISION_ROUTE_INDEX;
}

bool CollisionQuery_Line(CInstance* instance, void* context)
{
    CollisionQuery& query = *static_cast<CollisionQuery*>(context);
    // A rejected instance answers true, because false would end the search before the remaining
    // entries were seen.
    if (!PassesFilter(instance, query)) return true;
    if (query.notMe && instance == query.self) return true;
    if (!Instance_CollisionLine(instance, query.x1, query.y1, query.x2, query.y2, query.precise)) return true;
    return Hit(instance, query);
}

bool CollisionQuery_Rectangle(CInstance* instance, void* context)
{
    CollisionQuery& query = *static_cast<CollisionQuery*>(context);
    if (!PassesFilter(instance, query)) return true;
    if (query.notMe && instance == query.self) return true;
    if (!Instance_CollisionRectangle(instance, query.x1, query.y1, query.x2, query.y2, query.precise)) return true;
    return Hit(instance, query);
}

bool CollisionQuery_Place(CInstance* instance, void* context)
{
    CollisionQuery& query = *static_cast<CollisionQuery*>(context);
    if (!PassesFilter(instance, query)) return true;
    // The querying instance is left out whatever notMe says, since it would otherwise meet its own
    // shape.
    if (instance == query.self) return true;
    // With false, boxes are not recomputed here, so both must be up to date before the search
    // starts.
    if (!Instance_CollisionInstance(instance, query.self, false)) return true;
    return Hit(instance, query);
}

bool CollisionQuery_PlaceEmpty(CInstance* instance, void* context)
{
    CollisionQuery& query = *static_cast<CollisionQuery*>(context);
    if (!PassesFilter(instance, query)) return true;
    if (instance->i_id == query.self->i_id) return true;
    if (!Instance_CollisionInstance(instance, query.self, false)) return true;
    // The flag is only ever cleared here, so it must be true before the search; one meeting
    // instance settles the answer.
    query.empty = false;
    return false;
}

bool CollisionQuery_PlaceFree(CInstance* instance, void* context)
{
    CollisionQuery& query = *static_cast<CollisionQuery*>(context);
    // The query's target plays no part in this test: any live solid instance other than the
    // querying one can block the place.
    if (!Instance_IsLive(instance)) return true;
    if (instance->i_id == query.self->i_id || (instance->m_Instflags & INSTANCE_SOLID) == 0) return true;
    if (!Instance_CollisionInstance(instance, query.self, false)) return true;
    query.free = false;
    return false;
}
