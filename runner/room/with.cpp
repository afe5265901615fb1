/*
 * Works out once, at the start, which instances a with body runs for, then hands them out one at a
 * time. With_Begin saves self and other, resolves the target and stores the remaining runs in a
 * list owned by the iterator; With_Next walks that list down to its null entry, and With_End frees
 * it and restores both pointers. As the list is fixed before the first run, instances created by
 * the body are not visited, and With_Next does not test whether an entry is still live. Gathering
 * uses one shared scratch list, which With_GatherObjectInstances lends out directly.
 */
#include "runner/room/with.h"

#include "runner/core/error/error.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/value/conversions.h"
#include "runner/core/value/value.h"
#include "runner/instance/instance.h"
#include "runner/instance/object/object_def.h"
#include "runner/room/room.h"
#include "runner/script/targets.h"

namespace {

constexpr int32_t kTargetSelfAlias = -6;
constexpr int32_t kTargetNooneAlias = -7;

// The memory must come back cleared: entry 0 is never written, and its null is what ends the walk
// in With_Next.
CInstance** NewList(int32_t entries)
{
    return static_cast<CInstance**>(MM_AllocClear(sizeof(CInstance*) * static_cast<uint64_t>(entries)));
}

// One run of the body with self as it is named.
int32_t Single(WithIterator* iterator, CInstance** self, CInstance** other, CInstance* newSelf)
{
    // The one entry is the null end mark. The cursor starts behind it, so the first With_Next
    // steps onto null and returns false, which makes exactly one run.
    iterator->list = NewList(1);
    iterator->cursor = iterator->list + 1;
    *other = iterator->savedSelf;
    *self = newSelf;
    return 1;
}

// The gathered instances become the list: a null entry, then every instance
// but the last, which is the first self. The visit order is thus the reverse
// of the gather order.
int32_t FromGathered(WithIterator* iterator, CInstance** self, CInstance** other, CInstance* const* gathered,
                     int32_t count)
{
    // Nothing gathered leaves self, other and the null list as they were, so With_Next returns
    // false at once.
    if (count < 1) return count;
    iterator->list = NewList(count);
    // With A, B, C gathered the list is null, A, B and the first self is C. The cursor starts at
    // list + 3, so With_Next gives B, then A, then meets the null.
    for (int32_t i = 0; i < count - 1; ++i) iterator->list[i + 1] = gathered[i];
    iterator->cursor = iterator->list + count;
    *other = iterator->savedSelf;
    *self = gathered[count - 1];
    return count;
}

// A growable gather list, reused by every with statement.
struct Gather {
    // The block is kept between gathers. Users reset only count, so capacity stays for the next
    // with.
    CInstance** items = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;

    // The search is linear, so it serves only the pending lists, whose instances may already have
    // been gathered. Adding A to A, B, C gives B, C, A, and FromGathered then makes A the first
    // self.
    void Add(CInstance* instance)
    {
        // An instance gathered twice moves to the end.
        for (int32_t i = 0; i < count; ++i) {
            if (items[i] != instance) continue;
            for (int32_t j = i; j < count - 1; ++j) items[j] = items[j + 1];
            items[count - 1] = instance;
            return;
        }
        Append(instance);
    }

    // For an instance known not to be gathered yet.
    void Append(CInstance* instance)
    {
        if (count == capacity) {
            // Grows 32, 64, 128 and so on. The block may move, so a pointer taken from items
            // before an Append may be stale after it.
            capacity = capacity == 0 ? 32 : capacity * 2;
            items = static_cast<CInstance**>(MM_ReAlloc(items, sizeof(CInstance*) * static_cast<uint64_t>(capacity)));
        }
        items[count++] = instance;
    }
} s_gather;

// The exact index is compared first, so an instance without a definition can still match; only the
// ancestor search needs m_pObject.
bool IsOrDescendsFrom(const CInstance* instance, int32_t objectIndex)
{
    return instance->i_objectindex == objectIndex ||
           (instance->m_pObject != nullptr && Object_HasAncestor(instance->m_pObject, objectIndex));
}

// The pending lists are not kept per object, hence the filter. One instance may be in both, hence
// Add and not Append.
void GatherPending(const InstanceList& list, int32_t objectIndex)
{
    for (int32_t i = 0; i < list.count; ++i) {
        CInstance* instance = list.items[i];
        if (Instance_IsLive(instance) && IsOrDescendsFrom(instance, objectIndex)) s_gather.Add(instance);
    }
}

// The live instances of the list, then the pending ones of the object or a descendant.
void GatherObject(const SLinkedList<CInstance>& instances, int32_t objectIndex)
{
    // Starts afresh, which lets the first pass use Append without a duplicate search, as long as
    // the object's list names no instance twice.
    s_gather.count = 0;
    for (auto* node = instances.head; node != nullptr; node = node->next)
        if (node->element != nullptr && Instance_IsLive(node->element)) s_gather.Append(node->element);
    GatherPending(g_RelinkList, objectIndex);
    GatherPending(g_ActivationChangeList, objectIndex);
}

// Takes only the room's active list; the pending lists are not consulted, unlike in BeginObject.
int32_t BeginAll(WithIterator* iterator, CInstance** self, CInstance** other)
{
    if (g_RunRoom == nullptr) return 0;
    s_gather.count = 0;
    for (CInstance* instance = g_RunRoom->m_Active.first; instance != nullptr; instance = instance->m_pNext)
        if (Instance_IsLive(instance)) s_gather.Append(instance);
    const int32_t count = FromGathered(iterator, self, other, s_gather.items, s_gather.count);
    // The instances are copied by now, so a with nested in the body can reuse the scratch list
    // without disturbing this one.
    s_gather.count = 0;
    return count;
}

int32_t BeginObject(WithIterator* iterator, CInstance** self, CInstance** other, int32_t objectIndex)
{
    CObjectDef* object = Object_Get(objectIndex);
    if (object == nullptr) return 0;
    GatherObject(object->m_treeInstances, objectIndex);
    const int32_t count = FromGathered(iterator, self, other, s_gather.items, s_gather.count);
    s_gather.count = 0;
    return count;
}

// A positive result is the number of runs, 0 means nothing was found and -1 that the target names
// no instance by definition. In the last two cases self and other stay unchanged.
int32_t BeginNumber(WithIterator* iterator, CInstance** self, CInstance** other, int32_t target)
{
    switch (target) {
    case TARGET_SELF:
    case kTargetSelfAlias: return Single(iterator, self, other, *self);
    // Self becomes the old other and other the old self, so the two swap for the body.
    case TARGET_OTHER: return Single(iterator, self, other, iterator->savedOther);
    case TARGET_ALL: return BeginAll(iterator, self, other);
    case TARGET_NOONE:
    case TARGET_GLOBAL:
    case kTargetNooneAlias: return -1;
    default: break;
    }
    // -8 and below name nothing, -9 included.
    if (target < 0) return 0;
    if (target < INSTANCE_FIRST_ID) return BeginObject(iterator, self, other, target);
    CInstance* instance = Instance_FindById(target);
    if (instance == nullptr || !Instance_IsLive(instance)) return 0;
    return Single(iterator, self, other, instance);
}

}  // namespace

int32_t With_Begin(WithIterator* iterator, CInstance** self, CInstance** other, const RValue* target)
{
    // Saved before anything can return, because With_End restores from here even when the body
    // never runs. The Begin functions also read the saved values.
    iterator->savedSelf = *self;
    iterator->savedOther = *other;
    iterator->list = nullptr;
    iterator->cursor = nullptr;

    switch (RValue_Kind(target)) {
    case VALUE_UNDEFINED: return -1;
    // A struct travels in self's CInstance pointer. Code that uses self must check the object kind
    // before it touches instance fields.
    case VALUE_OBJECT: return Single(iterator, self, other, reinterpret_cast<CInstance*>(target->obj));
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: return BeginNumber(iterator, self, other, RValue_ToInt32(target));
    default:
        // Nothing else names an object; after the report the body does not run.
        Error_Show("invalid with reference");
        return 0;
    }
}

bool With_Next(WithIterator* iterator, CInstance** self)
{
    // The null list covers a start that found nothing, and the cursor test a further call after
    // the end, which would otherwise step in front of the list.
    if (iterator->list == nullptr || iterator->cursor == iterator->list) return false;
    --iterator->cursor;
    if (*iterator->cursor == nullptr) return false;
    *self = *iterator->cursor;
    return true;
}

int32_t With_GatherObjectInstances(int32_t objectIndex, CInstance* const** list)
{
    s_gather.count = 0;
    *list = s_gather.items;
    CObjectDef* object = Object_Get(objectIndex);
    if (object == nullptr) return 0;
    // Walks m_ownInstances where BeginObject walks m_treeInstances. The list pointer is set again
    // afterwards because gathering may have moved the block.
    GatherObject(object->m_ownInstances, objectIndex);
    *list = s_gather.items;
    return s_gather.count;
}

// With both pointers cleared, a later With_Next returns false and does not read freed memory.
void WithIterator_Free(WithIterator* iterator)
{
    MM_Free(iterator->list);
    iterator->list = nullptr;
    iterator->cursor = nullptr;
}

void With_End(WithIterator* iterator, CInstance** self, CInstance** other)
{
    WithIterator_Free(iterator);
    *self = iterator->savedSelf;
    *other = iterator->savedOther;
}
