// CDS_Map: keys to values, both values of almost any kind.
//
// A chained hash table whose bucket count is fixed at creation (256 unless
// asked otherwise): nothing rehashes, chains just grow. Keys hash by CRC-32
// (RValue_HashForMap) and match when their hashes are equal and they compare
// equal within the data-structure precision. So an int32 5, an int64 5 and
// the real 5 are one key, while "5" is another, and two reals that differ in
// any bit are two keys even when they compare equal.
//
// Iteration order: buckets in ascending index, each from head to tail. New
// entries go to the tail of their bucket, so within a bucket the order is
// insertion order; replacing a value or a key keeps the entry's place.
//
// Callers hold "DsMutex" wherever another thread may reach the map.
#pragma once

#include <bit>
#include <cstdint>

#include "runner/core/value/value.h"

class DS_GCProxy;
class OVObjectBase;

struct DsMapEntry {
    RValue key;
    RValue value;  // may carry a nested mark; keys never do
};

class CDS_Map {
public:
    struct Node {
        Node* prev;
        Node* next;
        uint32_t hash;  // the key's full hash; the bucket is hash & mask
        DsMapEntry entry;
    };
    struct Bucket {
        Node* head;
        Node* tail;
    };
    struct Hash {
        Bucket* buckets;
        int32_t mask;
        int32_t count;
    };

    CDS_Map();
    // A map of n buckets; fewer than one counts as one.
    explicit CDS_Map(int32_t bucketCount);
    ~CDS_Map();
    CDS_Map(const CDS_Map&) = delete;
    CDS_Map& operator=(const CDS_Map&) = delete;

    // False, changing nothing, when an equal key exists.
    bool Add(const RValue* key, const RValue* value);
    // Add of a string key and a string value, or the number when text is null.
    bool AddPair(const char* key, double number, const char* text);
    // Replaces key and value of an equal key in place, else adds. out (when
    // given) receives the old value, or the new one for a new key. Keys of
    // kinds that cannot be looked up again are refused with a report.
    void Set(const RValue* key, const RValue* value, RValue* out);
    // True when an equal key existed and its value (not its key) was
    // replaced; false when the pair was added.
    bool Replace(const RValue* key, const RValue* value);
    // A structure the value names stays alive.
    void Delete(const RValue* key);
    DsMapEntry* Find(const RValue* key) const;
    bool Exists(const RValue* key) const { return Find(key) != nullptr; }

    // Keys in iteration order; null at either end, or for a key not in the
    // map. Next and previous walk from the first entry every time.
    const RValue* FindFirst() const;
    const RValue* FindLast() const;
    const RValue* FindNext(const RValue* key) const;
    const RValue* FindPrevious(const RValue* key) const;

    int32_t Size() const { return m_table.count; }
    bool Empty() const { return m_table.count == 0; }
    int32_t BucketCount() const { return m_table.mask + 1; }
    // Empties this map (without nested destruction) and takes copies of the
    // source's entries, marks included; the bucket count stays.
    void Copy(const CDS_Map* source);
    // Destroys what nested marks name, frees every entry and detaches the proxy.
    void Clear();

    // The hexadecimal text form (MM_Free it). Reading empties the map first,
    // then takes the hexadecimal form or the colon text; false for neither.
    char* WriteText() const;
    bool ReadText(const char* text);

    // Every entry in iteration order.
    template <typename Visit>
    void ForEach(Visit visit) const
    {
        for (int32_t b = 0; b <= m_table.mask; ++b)
            for (Node* node = m_table.buckets[b].head; node != nullptr; node = node->next) visit(node->entry);
    }

    void MarkValues(OVObjectBase* proxy) const;

    Hash m_table;
    uint32_t m_visitMark = 0;
    DS_GCProxy* m_pProxy = nullptr;

private:
    // The colon text: every entry appended as new, equal keys not looked for.
    bool ReadColonText(const char* text);
    Node* FindNode(const RValue* key, uint32_t hash) const;
    // Appends copies of key and value at the tail of the hash's bucket.
    void Append(const RValue* key, const RValue* value, uint32_t hash);
    void AttachProxyFor(const RValue* key, const RValue* value);
    // Frees every entry and node, leaving the buckets empty.
    void FreeEntries();
    // Nodes come from and go back to a few spares kept by the map, so a map
    // emptied and filled again (an event map handed out anew) allocates none.
    Node* NewNode(Node* prev, uint32_t hash);
    void FreeNode(Node* node);

    // Calls visit(bucket index) for each bucket that may hold entries, in
    // ascending order: only the occupied ones in a table small enough to track.
    template <typename Visit>
    void ForEachUsedBucket(Visit visit) const
    {
        if (m_table.mask >= kTrackedBuckets) {
            for (int32_t b = 0; b <= m_table.mask; ++b)
                if (m_table.buckets[b].head != nullptr) visit(b);
            return;
        }
        for (int32_t word = 0; word < kTrackedBuckets / 64; ++word)
            for (uint64_t bits = m_occupied[word]; bits != 0; bits &= bits - 1)
                visit(word * 64 + std::countr_zero(bits));
    }
    void NoteBucket(uint32_t bucket, bool used);

    Node* m_spareNodes = nullptr;
    int32_t m_spareCount = 0;
    // Occupied buckets of a table of up to kTrackedBuckets, so that emptying a
    // small map does not walk every empty bucket.
    static constexpr int32_t kTrackedBuckets = 256;
    uint64_t m_occupied[kTrackedBuckets / 64] = {};
};

// CRC-32 of the key: a string's bytes; the payload of pointer-like kinds;
// the double of a real; the double other numeric kinds convert to; 0 for
// undefined and unset.
uint32_t RValue_HashForMap(const RValue* key);

// The key kinds ds_map_set accepts.
bool DsMap_IsSettableKey(const RValue* key);
