#include "runner/collections/ds_map.h"

#include "runner/collections/ds_proxy.h"
#include "runner/collections/ds_registry.h"
#include "runner/collections/ds_values.h"
#include "runner/core/checksums.h"
#include "runner/core/error/error.h"
#include "runner/core/gc/gc.h"
#include "runner/core/memory/memory_manager.h"

namespace {

// The double a numeric kind converts to, taken without a report: the key
// kinds that convert to no number (null, iterator) hash as 0.0.
double MapKeyNumber(const RValue* key)
{
    switch (RValue_Kind(key)) {
    case VALUE_INT32:
    case VALUE_REF: return key->v32;
    case VALUE_INT64: return static_cast<double>(key->v64);
    case VALUE_BOOL: return key->real;
    default: return 0.0;
    }
}

}  // namespace

uint32_t RValue_HashForMap(const RValue* key)
{
    switch (RValue_Kind(key)) {
    case VALUE_STRING: return CRC32_String(key->str != nullptr ? key->str->Text() : nullptr);
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR: return CRC32_Buffer(&key->v64, 8);
    case VALUE_UNDEFINED:
    case VALUE_UNSET: return 0;
    case VALUE_REAL: return CRC32_Buffer(&key->real, 8);
    default: {
        const double number = MapKeyNumber(key);
        return CRC32_Buffer(&number, 8);
    }
    }
}

bool DsMap_IsSettableKey(const RValue* key)
{
    switch (RValue_Kind(key)) {
    case VALUE_REAL:
    case VALUE_STRING:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_UNDEFINED:
    case VALUE_OBJECT:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL:
    case VALUE_REF: return true;
    default: return false;
    }
}

CDS_Map::CDS_Map() : CDS_Map(256) {}

CDS_Map::CDS_Map(int32_t bucketCount)
{
    CRC32_InitTable();
    // A map needs a bucket to put anything in.
    if (bucketCount < 1) bucketCount = 1;
    m_table.buckets = static_cast<Bucket*>(MM_AllocClear(sizeof(Bucket) * static_cast<uint64_t>(bucketCount)));
    m_table.mask = bucketCount - 1;
    m_table.count = 0;
}

CDS_Map::~CDS_Map()
{
    Clear();
    MM_Free(m_table.buckets);
    m_table.buckets = nullptr;
}

CDS_Map::Node* CDS_Map::FindNode(const RValue* key, uint32_t hash) const
{
    for (Node* node = m_table.buckets[hash & static_cast<uint32_t>(m_table.mask)].head; node != nullptr;
         node = node->next)
        if (node->hash == hash && DsValue_Equal(&node->entry.key, key)) return node;
    return nullptr;
}

void CDS_Map::AttachProxyFor(const RValue* key, const RValue* value)
{
    if (m_pProxy == nullptr && (DsValue_NeedsProxy(key) || DsValue_NeedsProxy(value)))
        DsProxy_Attach(&m_pProxy, DS_KIND_MAP, this);
}

void CDS_Map::Append(const RValue* key, const RValue* value, uint32_t hash)
{
    Bucket& bucket = m_table.buckets[hash & static_cast<uint32_t>(m_table.mask)];
    Node* node = new Node{bucket.tail, nullptr, hash, {}};
    {
        DsStoreScope store(m_pProxy);
        DsValue_Store(&node->entry.key, key);
        DsValue_Store(&node->entry.value, value);
    }
    if (bucket.tail != nullptr)
        bucket.tail->next = node;
    else
        bucket.head = node;
    bucket.tail = node;
    ++m_table.count;
}

DsMapEntry* CDS_Map::Find(const RValue* key) const
{
    Node* node = FindNode(key, RValue_HashForMap(key));
    return node != nullptr ? &node->entry : nullptr;
}

bool CDS_Map::Add(const RValue* key, const RValue* value)
{
    const uint32_t hash = RValue_HashForMap(key);
    if (FindNode(key, hash) != nullptr) return false;
    AttachProxyFor(key, value);
    Append(key, value, hash);
    return true;
}

bool CDS_Map::AddPair(const char* key, double number, const char* text)
{
    RValue keyValue;
    RValue item;
    RValue_InitString(&keyValue, key);
    if (text != nullptr)
        RValue_InitString(&item, text);
    else
        RValue_InitReal(&item, number);
    const bool added = Add(&keyValue, &item);
    RValue_Release(&keyValue);
    RValue_Release(&item);
    return added;
}

void CDS_Map::Set(const RValue* key, const RValue* value, RValue* out)
{
    if (!DsMap_IsSettableKey(key)) {
        Error_Show("Illegal key type for ds_map");
        return;
    }
    AttachProxyFor(key, value);
    const uint32_t hash = RValue_HashForMap(key);
    Node* node = FindNode(key, hash);
    if (node == nullptr) {
        if (out != nullptr) {
            RValue_Release(out);
            DsValue_Store(out, value);
        }
        Append(key, value, hash);
        return;
    }
    if (out != nullptr) {
        RValue_Release(out);
        DsValue_Store(out, &node->entry.value);
    }
    // Copies made first survive the release even when the arguments are this entry's own.
    RValue newKey;
    RValue newValue;
    {
        DsStoreScope store(m_pProxy);
        DsValue_Store(&newKey, key);
        DsValue_Store(&newValue, value);
    }
    RValue_Free(&node->entry.key);
    RValue_Free(&node->entry.value);
    node->entry.key = newKey;
    node->entry.value = newValue;
}

bool CDS_Map::Replace(const RValue* key, const RValue* value)
{
    Node* node = FindNode(key, RValue_HashForMap(key));
    if (node == nullptr) {
        Add(key, value);
        return false;
    }
    AttachProxyFor(key, value);
    RValue newValue;
    {
        DsStoreScope store(m_pProxy);
        DsValue_Store(&newValue, value);
    }
    RValue_Free(&node->entry.value);
    node->entry.value = newValue;
    return true;
}

void CDS_Map::Delete(const RValue* key)
{
    const uint32_t hash = RValue_HashForMap(key);
    Node* node = FindNode(key, hash);
    if (node == nullptr) return;
    Bucket& bucket = m_table.buckets[hash & static_cast<uint32_t>(m_table.mask)];
    if (node->prev != nullptr)
        node->prev->next = node->next;
    else
        bucket.head = node->next;
    if (node->next != nullptr)
        node->next->prev = node->prev;
    else
        bucket.tail = node->prev;
    RValue_Free(&node->entry.key);
    RValue_Free(&node->entry.value);
    delete node;
    --m_table.count;
}

void CDS_Map::FreeEntries()
{
    // Buckets past the last entry are empty already: a small map in a large
    // table stops early.
    int32_t left = m_table.count;
    for (int32_t b = 0; b <= m_table.mask && left > 0; ++b) {
        Bucket& bucket = m_table.buckets[b];
        if (bucket.head == nullptr) continue;
        for (Node* node = bucket.head; node != nullptr; --left) {
            Node* next = node->next;
            RValue_Free(&node->entry.key);
            RValue_Free(&node->entry.value);
            delete node;
            node = next;
        }
        bucket.head = bucket.tail = nullptr;
    }
    m_table.count = 0;
}

void CDS_Map::Copy(const CDS_Map* source)
{
    // Emptying a map before reading itself would lose it: copying onto itself changes nothing.
    if (source == this) return;
    FreeEntries();
    if (m_pProxy == nullptr && source->m_pProxy != nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_MAP, this);
    for (int32_t b = 0; b <= source->m_table.mask; ++b)
        for (const Node* node = source->m_table.buckets[b].head; node != nullptr; node = node->next)
            Append(&node->entry.key, &node->entry.value, node->hash);
}

void CDS_Map::Clear()
{
    DsLockScope lock;
    if (m_table.count > 0) {
        DsDestroyChain chain(&m_visitMark);
        int32_t left = m_table.count;
        for (int32_t b = 0; b <= m_table.mask && left > 0; ++b)
            for (Node* node = m_table.buckets[b].head; node != nullptr; node = node->next, --left) {
                DsValue_DestroyNested(&node->entry.value);
                DsValue_Free(&node->entry.value);
            }
        FreeEntries();
    }
    DsProxy_Detach(&m_pProxy);
}

void CDS_Map::MarkValues(OVObjectBase* proxy) const
{
    ForEach([proxy](const DsMapEntry& entry) {
        GC_MarkValue(&entry.key, proxy);
        GC_MarkValue(&entry.value, proxy);
    });
}
