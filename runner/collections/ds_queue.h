// CDS_Queue: first in, first out, over one array.
//
// The live values sit at positions head to tail - 1; 0 <= head <= tail <=
// capacity. A position outside the live range holds no counted value: the
// real 0 where a value was never stored or was taken out, undefined where a
// clear emptied it. The text form records every position, live or not.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class DS_GCProxy;
class OVObjectBase;

class CDS_Queue {
public:
    CDS_Queue() = default;
    ~CDS_Queue();
    CDS_Queue(const CDS_Queue&) = delete;
    CDS_Queue& operator=(const CDS_Queue&) = delete;

    // Grows the array by 16 positions at its end when tail reaches the capacity.
    void Enqueue(const RValue* value);
    // The head value moves into result (released first); false when empty.
    // Once the dead prefix is longer than 16 positions and than half of
    // tail, the live values move down to position 0.
    bool Dequeue(RValue* result);
    const RValue* Head() const { return Empty() ? nullptr : &m_pItems[m_head]; }
    const RValue* Tail() const { return Empty() ? nullptr : &m_pItems[m_tail - 1]; }
    int32_t Size() const { return m_tail - m_head; }
    bool Empty() const { return m_tail == m_head; }
    // Every position undefined, capacity 0 (the array is kept for reuse).
    void Clear();
    // Takes the source's counters and every position; null clears; a copy
    // onto itself changes nothing.
    void Copy(const CDS_Queue* source);

    // The hexadecimal text form (MM_Free it).
    char* WriteText() const;
    // False, changing nothing, for a text that is not a queue's record or
    // whose counters the data cannot hold.
    bool ReadText(const char* text, bool legacy);

    void MarkValues(OVObjectBase* proxy) const;

    int32_t m_tail = 0;
    int32_t m_head = 0;
    int32_t m_capacity = 0;
    RValue* m_pItems = nullptr;
    int32_t m_allocated = 0;  // positions the array really has; at least the capacity
    DS_GCProxy* m_pProxy = nullptr;

private:
    void SetCapacity(int32_t capacity);
    void StoreAt(int32_t position, const RValue* value);
};

// The live queue in that slot, or null.
CDS_Queue* DsQueue_Slot(int32_t index);
