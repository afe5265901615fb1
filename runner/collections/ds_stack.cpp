/*
 * Keeps values in an array whose count is both the size and the next free position. Push stores
 * there through StoreAt, which attaches a proxy when a value needs one, and Pop moves the last
 * value out.
 */
#include "runner/collections/ds_stack.h"

#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"

CDS_Stack::~CDS_Stack() { Clear(); }

void CDS_Stack::Resize(int32_t capacity)
{
    // The reallocation zero-fills what it adds: new positions read as the real 0.
    m_pItems = static_cast<RValue*>(MM_ReAlloc(m_pItems, sizeof(RValue) * static_cast<uint64_t>(capacity)));
    m_capacity = capacity;
}

void CDS_Stack::StoreAt(int32_t position, const RValue* value)
{
    if (m_pProxy == nullptr && DsValue_NeedsProxy(value)) DsProxy_Attach(&m_pProxy, DS_KIND_STACK, this);
    DsStoreScope store(m_pProxy);
    // Nothing is freed first: Push writes at m_count, where no counted value is held.
    DsValue_Store(&m_pItems[position], value);
}

void CDS_Stack::Push(const RValue* value)
{
    // Copied before Resize, which can move the array that value may point into.
    const RValue source = *value;
    if (m_count >= m_capacity) Resize(m_count + 16);
    StoreAt(m_count, &source);
    ++m_count;
}

bool CDS_Stack::Pop(RValue* result)
{
    if (m_count == 0) return false;
    --m_count;
    RValue_Release(result);
    *result = m_pItems[m_count];
    result->kind &= KIND_MASK;
    // The reference went to result, so the position is reset without a release.
    RValue_InitReal(&m_pItems[m_count], 0.0);
    return true;
}

void CDS_Stack::Clear()
{
    for (int32_t i = 0; i < m_count; ++i) RValue_Free(&m_pItems[i]);
    m_count = 0;
    m_capacity = 0;
    MM_Free(m_pItems);
    m_pItems = nullptr;
    DsProxy_Detach(&m_pProxy);
}

void CDS_Stack::Copy(const CDS_Stack* source)
{
    if (source == nullptr) {
        Clear();
        return;
    }
    if (source == this) return;
    // Must precede Resize, which may cut off positions that still hold values.
    for (int32_t i = 0; i < m_count; ++i) RValue_Free(&m_pItems[i]);
    m_count = 0;
    Resize(source->m_capacity);
    // One check on the source's proxy stands in for testing each value as StoreAt does.
    if (m_pProxy == nullptr && source->m_pProxy != nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_STACK, this);
    DsStoreScope store(m_pProxy);
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Store(&m_pItems[i], &source->m_pItems[i]);
    m_count = source->m_count;
}

void CDS_Stack::MarkValues(OVObjectBase* proxy) const
{
    for (int32_t i = 0; i < m_count; ++i) GC_MarkValue(&m_pItems[i], proxy);
}
