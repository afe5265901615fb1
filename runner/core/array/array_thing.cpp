/*
 * Ties the life of an array record to a collected object. Array_Create makes the owner, whose
 * constructor allocates the record, and links the record back to it. Marking the owner marks the
 * items. Freeing goes through one of two paths, directly or with a list of deferred releases, and
 * both leave the record's memory to the destructor.
 */
#include "runner/core/array/array_thing.h"

#include "runner/core/gc/gc.h"
#include "runner/core/gc/gc_dec_ref_list.h"
#include "runner/core/memory/memory_manager.h"

GCArrayThing::GCArrayThing() : OVObjectBase(0, VALUE_UNSET)
{
    m_objectKind = OBJECT_KIND_ARRAY;
    m_pArray = static_cast<RefArray*>(MM_AllocClear(sizeof(RefArray)));
    // Registration comes last, when the kind is set and m_pArray no longer holds an indeterminate
    // pointer.
    OVObjectBase_Register(this);
}

GCArrayThing::~GCArrayThing()
{
    if (m_pArray == nullptr) return;
    // After ThreadFree the length is 0, so this loop does nothing and only the memory is freed.
    for (int32_t i = 0; i < m_pArray->m_length; ++i) {
        RValue_Release(&m_pArray->m_pItems[i]);
        RValue_InitUndefined(&m_pArray->m_pItems[i]);
    }
    MM_Free(m_pArray->m_pItems);
    MM_Free(m_pArray);
    m_pArray = nullptr;
}

bool GCArrayThing::Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize)
{
    // When the base method answers false, the items are not visited from here.
    if (!OVObjectBase::Mark4GC(liveBitmap, bitmapSize)) return false;
    if (m_pArray != nullptr) GC_MarkValues(m_pArray->m_pItems, m_pArray->m_length, this);
    return true;
}

void GCArrayThing::Free(bool keepMap)
{
    OVObjectBase_ReleaseVariables(this, keepMap, nullptr);
    delete this;
}

void GCArrayThing::ThreadFree(bool keepMap, GCDecRefList* releaseList)
{
    OVObjectBase_ReleaseVariables(this, keepMap, releaseList);
    if (m_pArray != nullptr) {
        for (int32_t i = 0; i < m_pArray->m_length; ++i) {
            RValue* element = &m_pArray->m_pItems[i];
            const uint32_t kind = RValue_Kind(element);
            // Strings and arrays go on the list when there is one, and other kinds are released at
            // once. Deferred elements are not reset, because the list still needs their contents.
            if (releaseList != nullptr && (kind == VALUE_STRING || kind == VALUE_ARRAY)) {
                DecRefList_Add(releaseList, element, 0);
                continue;
            }
            RValue_Release(element);
            RValue_InitUndefined(element);
        }
        // Stops the destructor from releasing the elements a second time, while the item block
        // itself stays in place for the deferred entries.
        m_pArray->m_length = 0;
    }
    // The deferred values point into the items, so the owner lives until the
    // main thread has applied them.
    if (releaseList == nullptr)
        delete this;
    else
        DecRefList_AddArray(releaseList, this);
}

RefArray* Array_Create()
{
    auto* owner = new GCArrayThing();
    RefArray* array = owner->m_pArray;
    array->m_pOwner = owner;
    // With copy-on-write off, both fields keep the zeros of the cleared allocation.
    if (g_ArrayCopyOnWrite) {
        array->m_refCount = 1;
        array->m_ownerTag = 0;
    }
    return array;
}
