// The instance cursor over a target. An object target walks the object's
// tree-instances list, then the instances not yet in it: those whose object
// changed this step (relink list) and those activated this step but still in
// the room's deactivated list; then, when asked, the deactivated instances.
#include "runner/core/gc/gc.h"
#include "runner/instance/instance.h"
#include "runner/instance/instance_world.h"
#include "runner/instance/object/object_table.h"
#include "runner/script/targets.h"

namespace {

// The numeric order matters: ObjectIter_Advance goes from kRelinked to kActivated, and on to
// kDeactivated, by adding one to the state. A state put between them would change that walk.
enum IteratorState : int32_t {
    kRoomList = -2,
    kSingle = -1,
    kObjectList = 0,
    kRelinked = 1,
    kActivated = 2,
    kDeactivated = 3,
};

// The walk starts at the object itself, so an object matches its own index as well as that of each
// linked ancestor. A null object gives false, and the step limit ends the walk even if the links
// were to loop.
bool ChainIncludes(const CObjectDef* object, int32_t index)
{
    const int32_t limit = Object_ChainLimit();
    for (int32_t step = 0; object != nullptr && step < limit; ++step, object = object->m_pParent)
        if (object->m_index == index) return true;
    return false;
}

bool Matches(const CInstance* instance, int32_t target, bool deactivatedListOnly)
{
    // The activation change list is scanned with this test on, so that an instance without the
    // flag is passed over there.
    if (deactivatedListOnly && (instance->m_Instflags & INSTANCE_IN_DEACTIVATED_LIST) == 0) return false;
    return ChainIncludes(instance->m_pObject, target);
}

// The first match in the list from the iterator's position, which stays on it.
CInstance* Scan(ObjectIterator* iterator, const InstanceList& list, bool deactivatedListOnly)
{
    // Null entries and instances of other objects are skipped for good. The position is left on
    // the match, so a second call without an advance returns the same instance.
    for (; iterator->position < list.count; ++iterator->position) {
        CInstance* instance = list.items[iterator->position];
        if (instance != nullptr && Matches(instance, iterator->target, deactivatedListOnly)) return instance;
    }
    return nullptr;
}

// Both pending lists share the one position field, so it must go back to zero whenever a list is
// entered.
void EnterRelinked(ObjectIterator* iterator)
{
    iterator->state = kRelinked;
    iterator->position = 0;
}

// Meant for the two pending states alone: any state but kRelinked gets the activation change list.
const InstanceList& PendingList(int32_t state) { return state == kRelinked ? g_RelinkList : g_ActivationChangeList; }

}  // namespace

// kSingle is set before the target is examined, so that each early return leaves a usable cursor:
// one instance, or none when the pointer is null.
void ObjectIter_Begin(ObjectIterator* iterator, int32_t target, CInstance* self, CInstance* other,
                      bool includeDeactivated)
{
    *iterator = ObjectIterator{};
    iterator->target = target;
    iterator->includeDeactivated = includeDeactivated;
    iterator->position = 0;
    iterator->state = kSingle;
    switch (target) {
    case TARGET_SELF: iterator->single = self; return;
    case TARGET_OTHER: iterator->single = other; return;
    case TARGET_GLOBAL: iterator->single = g_pGlobalObject; return;
    case TARGET_ALL:
        // With no world running the state stays kSingle and no instance is set, so a loop over all
        // instances has nothing to visit.
        if (g_RunWorld != nullptr) {
            iterator->roomCursor = g_RunWorld->m_Active.first;
            iterator->state = kRoomList;
        }
        return;
    default: break;
    }
    // From INSTANCE_FIRST_ID upwards the number names one instance, not an object, so the loop
    // body runs at most once.
    if (target >= INSTANCE_FIRST_ID) {
        iterator->single = Instance_FindById(target);
        return;
    }
    iterator->state = kObjectList;
    iterator->object = Object_Get(target);
    // No such object: the cursor stays empty and the first Next ends the loop.
    if (iterator->object == nullptr) return;
    iterator->objectCursor = iterator->object->m_treeInstances.head;
    // A node whose element is null counts as the end of the list, here and in ObjectIter_Advance.
    // An empty tree list therefore leads straight on to the relink list.
    if (iterator->objectCursor == nullptr || iterator->objectCursor->element == nullptr) EnterRelinked(iterator);
}

// Returns the current instance without consuming it; ObjectIter_Advance does the moving, so a loop
// must call the two in turn. In the pending and deactivated states this call also skips what does
// not match.
OVObjectBase* ObjectIter_Next(ObjectIterator* iterator)
{
    switch (iterator->state) {
    case kRoomList: return iterator->roomCursor;
    case kSingle: return iterator->single;
    case kObjectList: return iterator->objectCursor != nullptr ? iterator->objectCursor->element : nullptr;
    default: break;
    }
    // The following tests are separate ifs rather than switch cases, so one call can run through
    // several exhausted lists before it finds an instance or gives null.
    if (iterator->state == kRelinked) {
        if (CInstance* found = Scan(iterator, g_RelinkList, false)) return found;
        iterator->state = kActivated;
        iterator->position = 0;
    }
    if (iterator->state == kActivated) {
        if (CInstance* found = Scan(iterator, g_ActivationChangeList, true)) return found;
        iterator->state = kDeactivated;
        iterator->position = 0;
        if (!iterator->includeDeactivated || g_RunWorld == nullptr) return nullptr;
        iterator->deactivatedCursor = g_RunWorld->m_Deactive.first;
    }
    if (iterator->state != kDeactivated) return nullptr;
    // The match goes through the parent chain, so deactivated instances of descendant objects are
    // visited too.
    for (; iterator->deactivatedCursor != nullptr; iterator->deactivatedCursor = iterator->deactivatedCursor->m_pNext)
        if (ChainIncludes(iterator->deactivatedCursor->m_pObject, iterator->target)) return iterator->deactivatedCursor;
    return nullptr;
}

void ObjectIter_Advance(ObjectIterator* iterator)
{
    switch (iterator->state) {
    case kRoomList:
        // The link is read only now, after the caller has handled the instance, so that instance
        // must still be readable at this point.
        if (iterator->roomCursor != nullptr) iterator->roomCursor = iterator->roomCursor->m_pNext;
        break;
    case kSingle: iterator->single = nullptr; break;
    case kObjectList:
        if (iterator->objectCursor != nullptr) iterator->objectCursor = iterator->objectCursor->next;
        if (iterator->objectCursor == nullptr || iterator->objectCursor->element == nullptr) EnterRelinked(iterator);
        break;
    case kRelinked:
    case kActivated:
        // Steps past the entry that ObjectIter_Next stopped on; without this the scan would find
        // the same instance again.
        if (iterator->position < PendingList(iterator->state).count) {
            ++iterator->position;
        } else {
            ++iterator->state;
            iterator->position = 0;
        }
        break;
    case kDeactivated:
        if (iterator->deactivatedCursor != nullptr) iterator->deactivatedCursor = iterator->deactivatedCursor->m_pNext;
        break;
    default: break;
    }
}
