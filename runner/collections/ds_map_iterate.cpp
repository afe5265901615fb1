// Walking a map's keys in iteration order.
#include "runner/collections/ds_map.h"
#include "runner/collections/ds_values.h"

const RValue* CDS_Map::FindFirst() const
{
    // The mask is itself the last bucket index, hence the inclusive bound here and in the other
    // walks.
    for (int32_t b = 0; b <= m_table.mask; ++b)
        if (m_table.buckets[b].head != nullptr) return &m_table.buckets[b].head->entry.key;
    return nullptr;
}

const RValue* CDS_Map::FindLast() const
{
    for (int32_t b = m_table.mask; b >= 0; --b)
        if (m_table.buckets[b].tail != nullptr) return &m_table.buckets[b].tail->entry.key;
    return nullptr;
}

// Scans from the first bucket until the key matches, then returns whichever node comes next, even
// in a later bucket. With a and b in bucket 0 and c in bucket 1, the key after b is c. The last
// key and an absent key both give null.
const RValue* CDS_Map::FindNext(const RValue* key) const
{
    const uint32_t hash = RValue_HashForMap(key);
    bool matched = false;
    for (int32_t b = 0; b <= m_table.mask; ++b) {
        for (const Node* node = m_table.buckets[b].head; node != nullptr; node = node->next) {
            if (matched) return &node->entry.key;
            matched = node->hash == hash && DsValue_Equal(&node->entry.key, key);
        }
    }
    return nullptr;
}

const RValue* CDS_Map::FindPrevious(const RValue* key) const
{
    // Unlike the other lookups this one matches on the comparison alone, without the hash.
    const RValue* previous = nullptr;
    for (int32_t b = 0; b <= m_table.mask; ++b) {
        for (const Node* node = m_table.buckets[b].head; node != nullptr; node = node->next) {
            // Nothing has been visited before the first key, so its predecessor is null, the same
            // answer as for an absent key.
            if (DsValue_Equal(&node->entry.key, key)) return previous;
            previous = &node->entry.key;
        }
    }
    return nullptr;
}
