// CDS_Priority: values with priorities in two parallel unsorted arrays.
//
// Entry i is (values[i], priorities[i]) for i below count. Adding appends;
// removing moves the last entry into the freed position; the searches scan
// from position 0 and keep the earlier of equal priorities, so the position
// order decides between them.
#pragma once

#include <cstdint>

#include "runner/core/value/value.h"

class DS_GCProxy;
class OVObjectBase;

class CDS_Priority {
public:
    CDS_Priority() = default;
    ~CDS_Priority();
    CDS_Priority(const CDS_Priority&) = delete;
    CDS_Priority& operator=(const CDS_Priority&) = delete;

    // Both arrays grow to count + 16 when full.
    void Add(const RValue* value, const RValue* priority);
    // The position of the smallest or largest priority; -1 when empty.
    int32_t FindMinIndex() const { return Select(false); }
    int32_t FindMaxIndex() const { return Select(true); }
    // The removed entry's value into result; the real 0 when empty.
    void DeleteMin(RValue* result) { DeleteSelected(Select(false), result); }
    void DeleteMax(RValue* result) { DeleteSelected(Select(true), result); }
    // The first entry whose value matches, or nothing.
    void DeleteValue(const RValue* value);
    void ChangePriority(const RValue* value, const RValue* priority);
    // The first matching entry's priority; null when none matches.
    const RValue* FindPriority(const RValue* value) const;
    int32_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    void Clear();
    // Null clears; a copy onto itself changes nothing.
    void Copy(const CDS_Priority* source);

    char* WriteText() const;
    bool ReadText(const char* text, bool legacy);

    void MarkValues(OVObjectBase* proxy) const;

    int32_t m_count = 0;
    int32_t m_valueCapacity = 0;
    RValue* m_pValues = nullptr;
    int32_t m_priorityCapacity = 0;
    RValue* m_pPriorities = nullptr;
    DS_GCProxy* m_pProxy = nullptr;

private:
    int32_t Select(bool largest) const;
    int32_t FindValue(const RValue* value) const;
    // Releases entry i and fills its place with the last entry.
    void RemoveAt(int32_t i);
    void DeleteSelected(int32_t i, RValue* result);
    void Resize(int32_t capacity);
    void StoreAt(RValue* slot, const RValue* value);
};

// The live priority in that slot, or null.
CDS_Priority* DsPriority_Slot(int32_t index);
