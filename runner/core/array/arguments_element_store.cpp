/*
 * Keeps array-like elements in the slots of a bare helper object that hangs on its host as an
 * ordinary member. Creation makes the store, attaching ties it to the host so the collector can
 * reach it, and later accesses look it up from the host again. Writes from both kinds of host end
 * in ElementStore_Set, which grows the slots, fills gaps and replaces the old element.
 */
#include "runner/core/array/arguments_element_store.h"

#include <algorithm>

#include "runner/core/array/arguments.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/object/object_base.h"
#include "runner/core/object/object_prototypes.h"
#include "runner/core/object/properties.h"

namespace {

constexpr uint32_t ELEMENT_FLAGS = MEMBER_CONFIGURABLE | MEMBER_WRITABLE;

// Takes a capacity no smaller than the present one and leaves the element count to the caller. The
// slots may move, so pointers into them are stale afterwards. The added slots are unset, which
// lets a later write release one without having held anything.
void Grow(OVObjectBase* store, int32_t capacity)
{
    const uint64_t bytes = sizeof(RValue) * static_cast<uint64_t>(capacity);
    store->m_pSlots = static_cast<RValue*>(MM_ReAlloc(store->m_pSlots, bytes));
    for (int32_t i = store->m_slotCapacity; i < capacity; ++i) {
        RValue_InitUnset(&store->m_pSlots[i]);
        store->m_pSlots[i].flags = 0;
    }
    store->m_slotCapacity = capacity;
}

}  // namespace

OVObjectBase* ElementStore_Create(int32_t count)
{
    // A slot array even for no elements: objects with one keep their members there.
    OVObjectBase* store = OVObjectBase_Alloc(std::max(count, 1), VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    store->m_pPrototype = nullptr;
    store->m_pClassName = nullptr;
    store->m_getHook = nullptr;
    store->m_deleteHook = nullptr;
    store->m_defineHook = nullptr;
    // An empty store has one slot of capacity but a count of 0, so index 0 still counts as beyond
    // the end.
    store->m_slotCount = count;
    for (int32_t i = 0; i < count; ++i) {
        RValue_InitUndefined(&store->m_pSlots[i]);
        store->m_pSlots[i].flags = MEMBER_ATTRIBUTES;
    }
    return store;
}

void ElementStore_Attach(OVObjectBase* object, OVObjectBase* store)
{
    RValue* member = OVObjectBase_GetOrCreateVar(object, ELEMENT_STORE_MEMBER);
    // The member may hold an earlier store, whose reference is given up before the new one is
    // written. The barrier then tells the collector of the new link from host to store.
    RValue_Release(member);
    RValue_InitObject(member, store);
    member->flags = 0;
    GC_WriteBarrier(object, store);
}

OVObjectBase* ElementStore_Of(const OVObjectBase* object)
{
    const RValue* member = OVObjectBase_FindOwnVar(object, ELEMENT_STORE_MEMBER);
    // Member 1 counts as a store only when it is an object with a slot array, so callers may use
    // m_pSlots without a check once they get a non-null answer.
    if (member == nullptr || member->kind != VALUE_OBJECT || member->obj == nullptr) return nullptr;
    return member->obj->m_pSlots != nullptr ? member->obj : nullptr;
}

bool ElementStore_Set(OVObjectBase* store, int32_t i, const RValue* value, uint32_t attributes)
{
    if (i < 0) return false;
    GCContextScope context(store);
    RValue fresh;
    // Copied before the slots move: the value may be one of them.
    RValue_CopyConstruct(&fresh, value);
    // With capacity 4, writing index 4 gives max(6, 5) = 6, and writing index 9 gives max(6, 10) =
    // 10. i + 1 must fit in 32 bits, which the callers taking index names ensure beforehand.
    if (i >= store->m_slotCapacity) Grow(store, std::max(store->m_slotCapacity + store->m_slotCapacity / 2, i + 1));
    // With 2 elements and i = 5, slots 2 to 4 become undefined and the count becomes 6. Slots past
    // the count are unset, so they need no release first.
    for (int32_t gap = store->m_slotCount; gap < i; ++gap) {
        RValue_InitUndefined(&store->m_pSlots[gap]);
        store->m_pSlots[gap].flags = MEMBER_ATTRIBUTES;
    }
    if (i >= store->m_slotCount) store->m_slotCount = i + 1;
    RValue* slot = &store->m_pSlots[i];
    // The old element goes only after the copy was taken, and the copy's reference then passes to
    // the slot, so fresh is not released here.
    RValue_Release(slot);
    *slot = fresh;
    slot->flags = attributes;
    return true;
}

// --- "Array" objects -----------------------------------------------------------------

void ArrayObject_Create(RValue* out, int32_t count)
{
    JS_NewObject(out);
    out->obj->m_pClassName = "Array";
    ElementStore_Attach(out->obj, ElementStore_Create(count));
}

void ArrayObject_Put(OVObjectBase* object, RValue* value, const char* name)
{
    int64_t index = 0;
    OVObjectBase* store = ElementStore_Of(object);
    if (Property_IsIndexName(name, &index) && store != nullptr && index <= INT32_MAX - 1) {
        ArrayObject_SetElement(store, static_cast<int32_t>(index), value);
        return;
    }
    // The search begins at the object itself, unlike in Arguments_DefineHook, which begins at the
    // prototype.
    ObjectDefineHook define = Object_NearestDefineHook(object);
    (define != nullptr ? define : Object_DefaultDefineHook)(object, name, value, false);
}

bool ArrayObject_SetElement(OVObjectBase* store, int32_t i, const RValue* value)
{
    return ElementStore_Set(store, i, value, ELEMENT_FLAGS);
}
