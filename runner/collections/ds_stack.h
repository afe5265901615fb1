// CDS_Stack: last in, first out; positions 0 to count - 1 hold the values,
// bottom first. Positions from count up to the capacity hold no counted value.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class DS_GCProxy;
class OVObjectBase;

class CDS_Stack {
public:
    CDS_Stack() = default;
    ~CDS_Stack();
    CDS_Stack(const CDS_Stack&) = delete;
    CDS_Stack& operator=(const CDS_Stack&) = delete;

    // Grows the array to count + 16 when it is full.
    void Push(const RValue* value);
    // The top value moves into result (released first); false when empty.
    bool Pop(RValue* result);
    const RValue* Top() const { return m_count > 0 ? &m_pItems[m_count - 1] : nullptr; }
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    // Releases the values and frees the array.
    void Clear();
    // Takes the source's count, capacity and positions; null clears; a copy
    // onto itself changes nothing.
    void Copy(const CDS_Stack* source);

    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    void MarkValues(OVObjectBase* proxy) const;

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    RValue* m_pItems = nullptr;
    DS_GCProxy* m_pProxy = nullptr;

private:
    void Resize(int32_t capacity);
    void StoreAt(int32_t position, const RValue* value);
};

// The live stack in that slot, or null.
CDS_Stack* DsStack_Slot(int32_t index);
