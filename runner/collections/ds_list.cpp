#include "runner/collections/ds_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"
#include "runner/core/random.h"

CDS_List::~CDS_List()
{
    Clear();
    MM_Free(m_pItems);
    m_pItems = nullptr;
    m_capacity = 0;
}

bool CDS_List::Resize(int64_t capacity)
{
    const uint64_t bytes = sizeof(RValue) * static_cast<uint64_t>(capacity);
    // The count and capacity are 32-bit: storage past them is storage the
    // list cannot have, reported as any allocation that fails.
    if (capacity > INT32_MAX) {
        MemoryManager::ReportAllocFailure(bytes);
        return false;
    }
    // The reallocation zero-fills what it adds, so new positions read as the real 0.
    auto* grown = static_cast<RValue*>(MM_ReAlloc(m_pItems, bytes));
    // A failed growth keeps the storage the list has.
    if (grown == nullptr && capacity > 0) return false;
    m_pItems = grown;
    m_capacity = static_cast<int32_t>(capacity);
    return true;
}

void CDS_List::StoreAt(int32_t position, const RValue* value)
{
    if (m_pProxy == nullptr && DsValue_NeedsProxy(value)) DsProxy_Attach(&m_pProxy, DS_KIND_LIST, this);
    DsStoreScope store(m_pProxy);
    DsValue_Store(&m_pItems[position], value);
}

void CDS_List::Add(const RValue* value)
{
    // The value may be one of this list's elements: read it before the storage moves.
    const RValue source = *value;
    if (m_count >= m_capacity && !Resize(int64_t{m_count} + std::max(m_capacity / 8, 16))) return;
    StoreAt(m_count, &source);
    ++m_count;
}

void CDS_List::Insert(int32_t position, const RValue* value)
{
    if (position < 0 || position > m_count) return;
    const RValue source = *value;
    if (m_count >= m_capacity && !Resize(int64_t{m_count} + 16)) return;
    std::memmove(static_cast<void*>(&m_pItems[position + 1]), &m_pItems[position],
                 sizeof(RValue) * static_cast<size_t>(m_count - position));
    StoreAt(position, &source);
    ++m_count;
}

RValue* CDS_List::Set(int32_t position, const RValue* value, RValue* out)
{
    if (position < 0) {
        Error_Show("DS_LIST index is negative (%d)\n", position);
        return nullptr;
    }
    // The value may be one of this list's elements: read it before the storage moves.
    const RValue source = *value;
    const int64_t count = std::max<int64_t>(m_count, int64_t{position} + 1);
    if (count >= m_capacity && !Resize(count + 16)) return nullptr;
    m_count = static_cast<int32_t>(count);
    // A copy made first survives the release below even when the value is the element itself.
    RValue copy;
    {
        if (m_pProxy == nullptr && DsValue_NeedsProxy(&source)) DsProxy_Attach(&m_pProxy, DS_KIND_LIST, this);
        DsStoreScope store(m_pProxy);
        DsValue_Store(&copy, &source);
    }
    RValue* slot = &m_pItems[position];
    if (out != nullptr) {
        RValue_Release(out);
        DsValue_Store(out, slot);
    }
    RValue_Free(slot);
    *slot = copy;
    return out;
}

void CDS_List::Replace(int32_t position, const RValue* value)
{
    if (position < 0 || position >= m_count) {
        Error_Show("ds_list_replace :: Trying to access an out-of-bounds index [| %d]", position);
        return;
    }
    RValue copy;
    {
        if (m_pProxy == nullptr && DsValue_NeedsProxy(value)) DsProxy_Attach(&m_pProxy, DS_KIND_LIST, this);
        DsStoreScope store(m_pProxy);
        DsValue_Store(&copy, value);
    }
    RValue_Free(&m_pItems[position]);
    m_pItems[position] = copy;
}

void CDS_List::Delete(int32_t position)
{
    if (position < 0 || position >= m_count) return;
    RValue_Free(&m_pItems[position]);
    std::memmove(static_cast<void*>(&m_pItems[position]), &m_pItems[position + 1],
                 sizeof(RValue) * static_cast<size_t>(m_count - position - 1));
    --m_count;
    RValue_InitReal(&m_pItems[m_count], 0.0);
}

RValue* CDS_List::Get(int32_t position) const
{
    return position >= 0 && position < m_count ? &m_pItems[position] : nullptr;
}

int32_t CDS_List::FindIndex(const RValue* value) const
{
    for (int32_t i = 0; i < m_count; ++i)
        if (DsValue_Equal(&m_pItems[i], value)) return i;
    return -1;
}

int DsList_Compare(const void* a, const void* b)
{
    return DsValue_Compare(static_cast<const RValue*>(a), static_cast<const RValue*>(b)) * g_DsSortDirection;
}

void CDS_List::Sort(bool ascending)
{
    g_DsSortDirection = ascending ? 1 : -1;
    // qsort, not std::sort: the comparison is not a strict weak order (the
    // precision, kinds that do not compare), which qsort survives.
    if (m_count > 1) std::qsort(m_pItems, static_cast<size_t>(m_count), sizeof(RValue), DsList_Compare);
}

void CDS_List::Shuffle()
{
    const int64_t swaps = static_cast<int64_t>(m_count) * 8;
    for (int64_t i = 0; i < swaps; ++i) {
        const uint32_t first = Random_IRandom(m_count);
        const uint32_t second = Random_IRandom(m_count);
        std::swap(m_pItems[first], m_pItems[second]);
    }
}

void CDS_List::Copy(const CDS_List* source)
{
    if (source == nullptr) {
        Clear();
        return;
    }
    // Copying a list onto itself would release each element before reading it.
    if (source == this) return;
    for (int32_t i = 0; i < m_count; ++i) RValue_Free(&m_pItems[i]);
    m_count = 0;
    Resize(source->m_capacity);
    if (m_pProxy == nullptr && source->m_pProxy != nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_LIST, this);
    DsStoreScope store(m_pProxy);
    // The whole storage: what lies past the end comes along too.
    for (int32_t i = 0; i < m_capacity; ++i) DsValue_Store(&m_pItems[i], &source->m_pItems[i]);
    m_count = source->m_count;
}

void CDS_List::Clear()
{
    DsLockScope lock;
    DsDestroyChain chain(&m_visitMark);
    for (int32_t i = 0; i < m_count; ++i) {
        RValue* item = &m_pItems[i];
        DsValue_DestroyNested(item);
        item->kind &= 0xFFFF;
        DsValue_Free(item);
    }
    m_count = 0;
    DsProxy_Detach(&m_pProxy);
}

void CDS_List::MarkValues(OVObjectBase* proxy) const
{
    for (int32_t i = 0; i < m_count; ++i) GC_MarkValue(&m_pItems[i], proxy);
}
