// CDS_List: a growable array of values addressed by position from 0.
//
// Storage positions at and beyond the count never hold a counted value: the
// real 0 where nothing was ever stored or a delete vacated one, undefined
// where a clear emptied one. A set past the end exposes what lies there.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class DS_GCProxy;
class OVObjectBase;

class CDS_List {
public:
    CDS_List() = default;
    // Clears (destroying what nested marks name), frees the storage and detaches the proxy.
    virtual ~CDS_List();
    CDS_List(const CDS_List&) = delete;
    CDS_List& operator=(const CDS_List&) = delete;

    void Add(const RValue* value);
    // Only positions 0 to count; any other does nothing.
    void Insert(int32_t position, const RValue* value);
    // Reports a negative position and answers null; otherwise out (when
    // given) receives what the position held, and out is the answer.
    RValue* Set(int32_t position, const RValue* value, RValue* out);
    // Reports a position outside 0 to count-1.
    void Replace(int32_t position, const RValue* value);
    // Nothing outside 0 to count-1. A structure the element names stays alive.
    void Delete(int32_t position);
    RValue* Get(int32_t position) const;
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    int32_t FindIndex(const RValue* value) const;
    void Sort(bool ascending);
    // count x 8 swaps of two drawn positions: reproducible under a seed.
    void Shuffle();
    // Takes the source's elements and capacity; a null source clears.
    void Copy(const CDS_List* source);
    // Destroys what nested marks name, empties the list and detaches the proxy.
    void Clear();

    // The hexadecimal text form (MM_Free it), and reading one back: false,
    // changing nothing, for another kind's text or counts the data cannot hold.
    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    void MarkValues(OVObjectBase* proxy) const;

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_pItems = nullptr;
    uint32_t m_visitMark = 0;
    DS_GCProxy* m_pProxy = nullptr;

private:
    // False, the storage kept, when it cannot grow that far.
    bool Resize(int64_t capacity);
    // A copy of the value at a position whose old content is already released.
    void StoreAt(int32_t position, const RValue* value);
};

// The sort's comparator: RValue_Compare within the precision, times the sort direction.
int DsList_Compare(const void* a, const void* b);
