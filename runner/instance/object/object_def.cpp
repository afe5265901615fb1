// One object record: its events and its instance lists.
#include <vector>

#include "runner/core/memory/memory_manager.h"
#include "runner/core/string/string_helpers.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/object/object_table.h"

// Both maps exist from construction to destruction, which is why the functions below use them
// without a null test.
CObjectDef::CObjectDef(int32_t index) : m_pChildren(new ObjectChildMap(4)), m_pEvents(new EventMap(8)), m_index(index)
{}

CObjectDef::~CObjectDef()
{
    String_Free(m_pName);
    delete m_pChildren;
    delete m_pEvents;  // the events themselves belong to the table
    delete[] m_pPhysicsPoints;
    // SLinkedList has no destructor, so its nodes must be freed by hand here. Clear frees the
    // nodes only, not the instances they point to.
    m_ownInstances.Clear();
    m_treeInstances.Clear();
}

// Null means no such event; an event found may still have a null m_pCode, so callers that run it
// must test that too.
CEvent* Object_FindEvent(const CObjectDef* object, int32_t type, int32_t subtype)
{
    CEvent** found = object->m_pEvents->Find(Event_Key(type, subtype));
    return found != nullptr ? *found : nullptr;
}

bool Object_HasEvent(const CObjectDef* object, int32_t type, int32_t subtype)
{
    return object->m_pEvents->Contains(Event_Key(type, subtype));
}

void Object_AddEvent(CObjectDef* object, int64_t key, CEvent* event)
{
    object->m_pEvents->Insert(key, event);
    if (key == Event_Key(EVENT_DRAW, 0)) object->m_eventBits |= OBJECT_EVENT_DRAW;
    if (key == Event_Key(EVENT_OTHER, EVENT_OTHER_ANIMATION_END)) object->m_eventBits |= OBJECT_EVENT_ANIMATION_END;
    if (key == Event_Key(EVENT_OTHER, EVENT_OTHER_END_OF_PATH)) object->m_eventBits |= OBJECT_EVENT_END_OF_PATH;
    // The high half of the key is the type, so a collision with whichever object sets the bit.
    // This holds for subtypes of 0 and up: a negative one fills the high half with ones. The code
    // is tested now, so m_pCode must be set before the event is added.
    if ((key >> 32) == EVENT_COLLISION && event != nullptr && event->m_pCode != nullptr)
        object->m_eventBits |= OBJECT_EVENT_COLLISION_CODE;
}

// Strict ancestry: the object's own index does not match unless its parents form a cycle. The step
// limit ends such a cycle.
bool Object_HasAncestor(const CObjectDef* object, int32_t ancestorIndex)
{
    const int32_t limit = Object_ChainLimit();
    for (int32_t step = 0; object != nullptr && step < limit; ++step) {
        if (object->m_parentIndex < 0) return false;
        if (object->m_parentIndex == ancestorIndex) return true;
        object = Object_Get(object->m_parentIndex);
    }
    return false;
}

// Puts the instance in one own list and in the tree list of the object and each ancestor. With 7
// the child of 4, an instance of 7 enters both lists of 7 and the tree list of 4. Parent pointers
// must be linked first.
void Object_AddInstance(CObjectDef* object, CInstance* instance)
{
    object->m_ownInstances.Append(instance);
    const int32_t limit = Object_ChainLimit();
    for (int32_t step = 0; object != nullptr && step < limit; ++step, object = object->m_pParent)
        object->m_treeInstances.Append(instance);
}

// Mirrors Object_AddInstance and must climb the same chain: were m_pParent changed in between, the
// former ancestors would keep a node for the instance. Each removal searches its list from the
// head.
void Object_RemoveInstance(CObjectDef* object, CInstance* instance)
{
    object->m_ownInstances.Remove(instance);
    const int32_t limit = Object_ChainLimit();
    for (int32_t step = 0; object != nullptr && step < limit; ++step, object = object->m_pParent)
        object->m_treeInstances.Remove(instance);
}

// Ancestors' tree lists are not touched and still hold this object's instances.
void Object_ClearInstanceLists(CObjectDef* object)
{
    object->m_ownInstances.Clear();
    object->m_treeInstances.Clear();
}

void Object_InheritCollision(CObjectDef* object)
{
    if (object == nullptr || (object->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) != 0) return;
    int32_t steps = 0;
    // The count bounds the climb should the parents form a cycle. Only the starting object gets
    // the flag, not the ancestors passed on the way.
    for (CObjectDef* ancestor = object->m_pParent; ancestor != nullptr && steps < 10000;
         ancestor = ancestor->m_pParent, ++steps) {
        if ((ancestor->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) != 0) {
            object->m_flags |= OBJECT_IN_COLLISION_TREE;
            return;
        }
    }
}

void Object_MarkCollisionTree(CObjectDef* object)
{
    // A work list instead of recursion: a long chain of children must not
    // exhaust the stack.
    std::vector<CObjectDef*> pending{object};
    while (!pending.empty()) {
        CObjectDef* next = pending.back();
        pending.pop_back();
        // An object with either flag is skipped together with its descendants, the starting one
        // included. As each visited object gets the flag next, this test also ends a cycle of
        // children.
        if ((next->m_flags & (OBJECT_COLLISION_EVENTS | OBJECT_IN_COLLISION_TREE)) != 0) continue;
        next->m_flags |= OBJECT_IN_COLLISION_TREE;
        next->m_pChildren->ForEach([&pending](int32_t, CObjectDef* child) { pending.push_back(child); });
    }
}
