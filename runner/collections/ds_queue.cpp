/*
 * Keeps queued values in one growable array with a head and a tail index. Enqueue grows the
 * capacity if needed, then stores through StoreAt, which attaches a proxy when a value needs one.
 * Dequeue advances the head and now and then slides the live values back to the front.
 */
#include "runner/collections/ds_queue.h"

#include <cstring>

#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// Compaction starts once the dead prefix is longer than this.
constexpr int32_t kCompactAfter = 16;

}  // namespace

CDS_Queue::~CDS_Queue()
{
    Clear();
    MM_Free(m_pItems);
    m_pItems = nullptr;
    m_allocated = 0;
}

void CDS_Queue::SetCapacity(int32_t capacity)
{
    // Clear sets the capacity to 0 but keeps the array, so with 48 positions allocated the next
    // Enqueue asks for 16 and nothing is reallocated.
    if (capacity > m_allocated) {
        // The reallocation zero-fills what it adds: new positions read as the real 0.
        m_pItems = static_cast<RValue*>(MM_ReAlloc(m_pItems, sizeof(RValue) * static_cast<uint64_t>(capacity)));
        m_allocated = capacity;
    }
    m_capacity = capacity;
}

void CDS_Queue::StoreAt(int32_t position, const RValue* value)
{
    if (m_pProxy == nullptr && DsValue_NeedsProxy(value)) DsProxy_Attach(&m_pProxy, DS_KIND_QUEUE, this);
    DsStoreScope store(m_pProxy);
    RValue_Free(&m_pItems[position]);
    DsValue_Store(&m_pItems[position], value);
}

void CDS_Queue::Enqueue(const RValue* value)
{
    // Copied first, since value may point into m_pItems, which SetCapacity can move.
    const RValue source = *value;
    if (m_tail >= m_capacity) SetCapacity(m_tail + 16);
    StoreAt(m_tail, &source);
    ++m_tail;
}

bool CDS_Queue::Dequeue(RValue* result)
{
    if (Empty()) return false;
    RValue_Release(result);
    *result = m_pItems[m_head];
    result->kind &= KIND_MASK;
    // Overwritten, not freed: result now owns what this position held.
    RValue_InitReal(&m_pItems[m_head], 0.0);
    ++m_head;
    const int32_t head = m_head;
    const int32_t tail = m_tail;
    // With head 17 and tail 20, three values move to positions 0 to 2; with tail 40 nothing moves
    // until head reaches 21.
    if (head > kCompactAfter && head > tail / 2) {
        const int32_t live = tail - head;
        std::memmove(static_cast<void*>(m_pItems), &m_pItems[head], sizeof(RValue) * static_cast<size_t>(live));
        // The positions the values left (none of them live now) read as the real 0.
        for (int32_t i = live; i < tail; ++i) RValue_InitReal(&m_pItems[i], 0.0);
        m_head = 0;
        m_tail = live;
    }
    return true;
}

void CDS_Queue::Clear()
{
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Free(&m_pItems[i]);
    m_head = 0;
    m_tail = 0;
    m_capacity = 0;
    DsProxy_Detach(&m_pProxy);
}

void CDS_Queue::Copy(const CDS_Queue* source)
{
    if (source == nullptr) {
        Clear();
        return;
    }
    if (source == this) return;
    // Freed while m_capacity is still the old one; a smaller new capacity would leave values
    // beyond it unreleased.
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Free(&m_pItems[i]);
    SetCapacity(source->m_capacity);
    m_head = source->m_head;
    m_tail = source->m_tail;
    if (m_pProxy == nullptr && source->m_pProxy != nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_QUEUE, this);
    DsStoreScope store(m_pProxy);
    // Dead positions are copied too, because head and tail are taken over unchanged.
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Store(&m_pItems[i], &source->m_pItems[i]);
}

void CDS_Queue::MarkValues(OVObjectBase* proxy) const
{
    for (int32_t i = m_head; i < m_tail; ++i) GC_MarkValue(&m_pItems[i], proxy);
}
