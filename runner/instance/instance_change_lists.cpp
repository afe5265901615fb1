// The pending lists: instance changes that would disturb lists being walked
// are queued here and applied by the list update after every event phase.
#include "runner/core/memory/memory_manager.h"
#include "runner/instance/instance.h"

// Holds the queues of instances awaiting a list update, as growable arrays of pointers in which an
// instance appears once. The arrays do not own the instances, so one that goes away has to be
// taken out of all three queues first.
InstanceList g_ActivationChangeList;
InstanceList g_RelinkList;
InstanceList g_DepthChangeList;
bool g_ActiveSnapshotChanged = false;
bool g_DeactivatedSnapshotChanged = false;

bool InstanceList::Contains(const CInstance* instance) const
{
    for (int32_t i = 0; i < count; ++i)
        if (items[i] == instance) return true;
    return false;
}

void InstanceList::ResetToInitial()
{
    count = 0;
    // Storage of any other size, even none, is brought to the initial capacity; the count is
    // already 0, so shrinking loses no entry.
    if (capacity == kInitialCapacity) return;
    items = static_cast<CInstance**>(MM_ReAlloc(items, sizeof(CInstance*) * static_cast<uint64_t>(kInitialCapacity)));
    capacity = kInitialCapacity;
}

void InstanceList::AppendUnique(CInstance* instance)
{
    if (Contains(instance)) return;
    if (count == capacity) {
        // The first append allocates the initial capacity, later ones double it when full.
        const int32_t grown = capacity == 0 ? kInitialCapacity : capacity * 2;
        items = static_cast<CInstance**>(MM_ReAlloc(items, sizeof(CInstance*) * static_cast<uint64_t>(grown)));
        capacity = grown;
    }
    items[count++] = instance;
}

void InstanceList::Remove(const CInstance* instance)
{
    int32_t kept = 0;
    // Compacts in place and keeps the order: removing B from A, B, C leaves A, C and a count of 2.
    for (int32_t i = 0; i < count; ++i)
        if (items[i] != instance) items[kept++] = items[i];
    count = kept;
}

void Instance_ApplyRelinkList()
{
    // The count is read again on each pass, so an entry appended during relinking is handled too
    // before the list is cleared.
    for (int32_t i = 0; i < g_RelinkList.count; ++i) {
        CInstance* instance = g_RelinkList.items[i];
        Instance_RelinkObject(instance);
        instance->m_Instflags &= ~INSTANCE_QUEUED_FOR_RELINK;
    }
    g_RelinkList.Clear();
}

void Run_RemoveFromPendingLists(CInstance* instance)
{
    g_ActivationChangeList.Remove(instance);
    g_DepthChangeList.Remove(instance);
    g_RelinkList.Remove(instance);
}
