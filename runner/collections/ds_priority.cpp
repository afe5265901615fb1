/*
 * Stores values with priorities in two parallel arrays and finds the smallest, the largest or a
 * given value by scanning them. Insertions and priority changes go through StoreAt, which attaches
 * the collector proxy when a value first needs one and keeps it on the context stack during the
 * store. Deletions pick a position first and then pass through RemoveAt, which keeps the used
 * entries contiguous from position 0. The arrays share one count and are always resized together,
 * so an index valid for one is valid for the other.
 */
#include "runner/collections/ds_priority.h"

#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"

CDS_Priority::~CDS_Priority() { Clear(); }

void CDS_Priority::Resize(int32_t capacity)
{
    // Both arrays together; the reallocation zero-fills what it adds.
    const uint64_t bytes = sizeof(RValue) * static_cast<uint64_t>(capacity);
    m_pValues = static_cast<RValue*>(MM_ReAlloc(m_pValues, bytes));
    m_pPriorities = static_cast<RValue*>(MM_ReAlloc(m_pPriorities, bytes));
    m_valueCapacity = capacity;
    m_priorityCapacity = capacity;
}

void CDS_Priority::StoreAt(RValue* slot, const RValue* value)
{
    // The proxy has to exist before the scope is built, since DsStoreScope decides at construction
    // whether there is anything to push.
    if (m_pProxy == nullptr && DsValue_NeedsProxy(value)) DsProxy_Attach(&m_pProxy, DS_KIND_PRIORITY, this);
    DsStoreScope store(m_pProxy);
    RValue_Free(slot);
    DsValue_Store(slot, value);
}

void CDS_Priority::Add(const RValue* value, const RValue* priority)
{
    // Taken before Resize, because the arguments may point into these very arrays and the
    // reallocation can move them.
    const RValue valueCopy = *value;
    const RValue priorityCopy = *priority;
    // Growth is by a fixed step: the first entry makes room for 16, the seventeenth for 32.
    if (m_count >= m_valueCapacity) Resize(m_count + 16);
    StoreAt(&m_pValues[m_count], &valueCopy);
    StoreAt(&m_pPriorities[m_count], &priorityCopy);
    ++m_count;
}

// Priorities 5, 2, 2, 9 give position 1 for the smallest, as the second 2 does not displace the
// first, and position 3 for the largest. A priority that does not compare with the candidate
// replaces it in the smallest search but not in the largest.
int32_t CDS_Priority::Select(bool largest) const
{
    if (m_count == 0) return -1;
    int32_t candidate = 0;
    for (int32_t i = 1; i < m_count; ++i) {
        const int32_t order = DsValue_Compare(&m_pPriorities[i], &m_pPriorities[candidate]);
        // Strictly beyond only: equal priorities keep the earlier position.
        // A pair that does not compare (-2) counts as smaller.
        if (largest ? order == 1 : order < 0) candidate = i;
    }
    return candidate;
}

int32_t CDS_Priority::FindValue(const RValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (DsValue_Equal(&m_pValues[i], value)) return i;
    return -1;
}

void CDS_Priority::RemoveAt(int32_t i)
{
    RValue_Free(&m_pValues[i]);
    RValue_Free(&m_pPriorities[i]);
    const int32_t last = m_count - 1;
    // Moving the last entry changes the position order: after removing A from A, B, C the order is
    // C, B, so C now wins a tie with B.
    if (i != last) {
        m_pValues[i] = m_pValues[last];
        m_pPriorities[i] = m_pPriorities[last];
    }
    // After the move the last slot still holds the same bits as slot i. Overwriting it without
    // freeing leaves one owner, and lets a later StoreAt free the slot harmlessly.
    RValue_InitReal(&m_pValues[last], 0.0);
    RValue_InitReal(&m_pPriorities[last], 0.0);
    --m_count;
}

void CDS_Priority::DeleteSelected(int32_t i, RValue* result)
{
    RValue_Release(result);
    RValue_InitReal(result, 0.0);
    if (i < 0) return;
    // The value is handed out before RemoveAt frees it.
    DsValue_Return(result, &m_pValues[i]);
    RemoveAt(i);
}

void CDS_Priority::DeleteValue(const RValue* value)
{
    const int32_t i = FindValue(value);
    if (i >= 0) RemoveAt(i);
}

void CDS_Priority::ChangePriority(const RValue* value, const RValue* priority)
{
    const int32_t i = FindValue(value);
    if (i < 0) return;
    const RValue copy = *priority;
    StoreAt(&m_pPriorities[i], &copy);
}

// The pointer leads into the array, so it holds only until the queue next changes.
const RValue* CDS_Priority::FindPriority(const RValue* value) const
{
    const int32_t i = FindValue(value);
    return i >= 0 ? &m_pPriorities[i] : nullptr;
}

void CDS_Priority::Clear()
{
    // Runs to the capacity rather than the count, then drops arrays and proxy together; a later
    // Add starts again from nothing.
    for (int32_t i = 0; i < m_valueCapacity; ++i) RValue_Free(&m_pValues[i]);
    for (int32_t i = 0; i < m_priorityCapacity; ++i) RValue_Free(&m_pPriorities[i]);
    MM_Free(m_pValues);
    MM_Free(m_pPriorities);
    m_pValues = nullptr;
    m_pPriorities = nullptr;
    m_count = 0;
    m_valueCapacity = 0;
    m_priorityCapacity = 0;
    DsProxy_Detach(&m_pProxy);
}

void CDS_Priority::Copy(const CDS_Priority* source)
{
    if (source == nullptr) {
        Clear();
        return;
    }
    // Without this the loop below would free the entries before they were copied.
    if (source == this) return;
    for (int32_t i = 0; i < m_count; ++i) {
        RValue_Free(&m_pValues[i]);
        RValue_Free(&m_pPriorities[i]);
    }
    m_count = 0;
    // Takes the source's capacity, even a smaller one; the old entries are already freed, so
    // shrinking drops no owned value.
    Resize(source->m_valueCapacity);
    if (m_pProxy == nullptr && source->m_pProxy != nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_PRIORITY, this);
    DsStoreScope store(m_pProxy);
    for (int32_t i = 0; i < m_valueCapacity; ++i) {
        DsValue_Store(&m_pValues[i], &source->m_pValues[i]);
        DsValue_Store(&m_pPriorities[i], &source->m_pPriorities[i]);
    }
    m_count = source->m_count;
}

void CDS_Priority::MarkValues(OVObjectBase* proxy) const
{
    for (int32_t i = 0; i < m_count; ++i) {
        GC_MarkValue(&m_pValues[i], proxy);
        GC_MarkValue(&m_pPriorities[i], proxy);
    }
}
