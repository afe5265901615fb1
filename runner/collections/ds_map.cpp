/*
 * Stores, looks up and removes key/value pairs in a chained hash table, and empties or copies
 * whole tables. An operation on a key hashes it once and lets FindNode walk a single bucket; new
 * pairs are then linked in by Append, which keeps the chain, the occupied-bucket bits and the
 * count in step. Before a value is stored, the proxy must already be attached if the value needs
 * one, because the store scope is opened on it. Removed nodes pass through a short spare list that
 * later additions draw from.
 */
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
    // Beyond 2^53 the conversion rounds: 9007199254740993 becomes 9007199254740992.0, so these two
    // int64 keys share a hash and only the comparison in FindNode can separate them.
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
    // These kinds hash by the eight payload bytes, not by contents, so two separate arrays with
    // equal elements generally land under different hashes.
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
    // The vector, matrix, accessor and unset kinds end up here, although RValue_HashForMap does
    // give them a hash.
    default: return false;
    }
}

CDS_Map::CDS_Map() : CDS_Map(256) {}

CDS_Map::CDS_Map(int32_t bucketCount)
{
    CRC32_InitTable();
    // A map needs a bucket to put anything in.
    if (bucketCount < 1) bucketCount = 1;
    // The zero fill matters: a null head and tail are what mark a bucket as empty.
    m_table.buckets = static_cast<Bucket*>(MM_AllocClear(sizeof(Bucket) * static_cast<uint64_t>(bucketCount)));
    // With 256 buckets the mask is 255, and the bucket of a hash is hash & 255.
    m_table.mask = bucketCount - 1;
    m_table.count = 0;
}

CDS_Map::~CDS_Map()
{
    // Clear has to come first: it needs the buckets, and it hands nodes to the spare list that the
    // loop below deletes.
    Clear();
    MM_Free(m_table.buckets);
    m_table.buckets = nullptr;
    while (m_spareNodes != nullptr) {
        Node* next = m_spareNodes->next;
        delete m_spareNodes;
        m_spareNodes = next;
    }
}

CDS_Map::Node* CDS_Map::NewNode(Node* prev, uint32_t hash)
{
    // A spare is reused before anything is allocated; the full reassignment wipes the links and
    // entry of its previous use.
    if (m_spareNodes == nullptr) return new Node{prev, nullptr, hash, {}};
    Node* node = m_spareNodes;
    m_spareNodes = node->next;
    --m_spareCount;
    *node = Node{prev, nullptr, hash, {}};
    return node;
}

void CDS_Map::NoteBucket(uint32_t bucket, bool used)
{
    // A table of 256 buckets has mask 255 and is tracked; one of 257 is not, and is walked in full
    // instead. Bucket 70 is bit 6 of word 1. A used bucket without its bit would be skipped when
    // the map is emptied.
    if (m_table.mask >= kTrackedBuckets) return;
    const uint64_t bit = 1ull << (bucket & 63);
    if (used)
        m_occupied[bucket >> 6] |= bit;
    else
        m_occupied[bucket >> 6] &= ~bit;
}

void CDS_Map::FreeNode(Node* node)
{
    // Enough for the maps the runner makes many of; a large map emptied
    // keeps no more than these.
    constexpr int32_t kSpareNodes = 16;
    // Emptying a map of 20 entries with no spares yet keeps 16 nodes and deletes 4.
    if (m_spareCount >= kSpareNodes) {
        delete node;
        return;
    }
    node->next = m_spareNodes;
    m_spareNodes = node;
    ++m_spareCount;
}

CDS_Map::Node* CDS_Map::FindNode(const RValue* key, uint32_t hash) const
{
    // Keys with different hashes can share a bucket, so the stored hash is compared first, which
    // also spares most value comparisons.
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
    // The new node's prev is the current tail, null for an empty bucket; the branch below
    // completes the link from the other side.
    Node* node = NewNode(bucket.tail, hash);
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
    NoteBucket(hash & static_cast<uint32_t>(m_table.mask), true);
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
    // Add stores copies of its own, so both temporaries are released whether or not the pair went
    // in.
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
    // This runs before the lookup because both the append and the in-place path open a store scope
    // on the proxy.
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
        // The old value must be copied out before the entry is freed below.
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
    // Plain assignment hands the copies over to the entry, so they are not released here.
    node->entry.key = newKey;
    node->entry.value = newValue;
}

bool CDS_Map::Replace(const RValue* key, const RValue* value)
{
    Node* node = FindNode(key, RValue_HashForMap(key));
    if (node == nullptr) {
        // The key was just found missing, so this Add goes through; false tells the caller that
        // the pair is new.
        Add(key, value);
        return false;
    }
    AttachProxyFor(key, value);
    RValue newValue;
    {
        DsStoreScope store(m_pProxy);
        DsValue_Store(&newValue, value);
    }
    // The new value is already copied, so freeing the old one is harmless even when the argument
    // points at it. The stored key stays.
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
    // The bit is dropped only once the chain is empty; other entries may still share the bucket.
    if (bucket.head == nullptr) NoteBucket(hash & static_cast<uint32_t>(m_table.mask), false);
    RValue_Free(&node->entry.key);
    RValue_Free(&node->entry.value);
    FreeNode(node);
    --m_table.count;
}

void CDS_Map::FreeEntries()
{
    ForEachUsedBucket([this](int32_t b) {
        Bucket& bucket = m_table.buckets[b];
        for (Node* node = bucket.head; node != nullptr;) {
            // FreeNode deletes the node or relinks its next into the spare list, so the successor
            // is read first.
            Node* next = node->next;
            RValue_Free(&node->entry.key);
            RValue_Free(&node->entry.value);
            FreeNode(node);
            node = next;
        }
        bucket.head = bucket.tail = nullptr;
    });
    // The bits are wiped only after the walk, which depends on them to find the used buckets.
    for (uint64_t& word : m_occupied) word = 0;
    m_table.count = 0;
}

void CDS_Map::Copy(const CDS_Map* source)
{
    // Emptying a map before reading itself would lose it: copying onto itself changes nothing.
    if (source == this) return;
    // FreeEntries rather than Clear: structures named by the old values stay alive and an attached
    // proxy is kept.
    FreeEntries();
    if (m_pProxy == nullptr && source->m_pProxy != nullptr) DsProxy_Attach(&m_pProxy, DS_KIND_MAP, this);
    // The stored hash is reused but the bucket is worked out anew, since the two masks may differ:
    // hash 300 sits in bucket 44 under mask 255 and in bucket 12 under mask 15.
    for (int32_t b = 0; b <= source->m_table.mask; ++b)
        for (const Node* node = source->m_table.buckets[b].head; node != nullptr; node = node->next)
            Append(&node->entry.key, &node->entry.value, node->hash);
}

void CDS_Map::Clear()
{
    DsLockScope lock;
    if (m_table.count > 0) {
        DsDestroyChain chain(&m_visitMark);
        ForEachUsedBucket([this](int32_t b) {
            for (Node* node = m_table.buckets[b].head; node != nullptr; node = node->next) {
                // Only values can carry nested marks, so this pass handles them alone; FreeEntries
                // then releases the keys and recycles the nodes.
                DsValue_DestroyNested(&node->entry.value);
                DsValue_Free(&node->entry.value);
            }
        });
        FreeEntries();
    }
    // Detached even when the map was already empty, since deleting entries one by one leaves the
    // proxy attached.
    DsProxy_Detach(&m_pProxy);
}

void CDS_Map::MarkValues(OVObjectBase* proxy) const
{
    ForEach([proxy](const DsMapEntry& entry) {
        // Keys are marked too, as an array or object may be used as a key.
        GC_MarkValue(&entry.key, proxy);
        GC_MarkValue(&entry.value, proxy);
    });
}
