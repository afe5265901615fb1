// The objects being visited while a value is turned into text, so that a value
// that contains itself is caught instead of followed forever. Keys are object
// or record addresses. Main thread only.
#pragma once

#include <cstdint>

// Adds the key (a key already present is added once more) and answers its position.
int32_t VisitedSet_Insert(uint64_t key);
bool VisitedSet_Contains(uint64_t key);
// Removes one occurrence of the key; positionHint, the position Insert gave,
// is tried first. A key the set does not hold is reported on the debug console.
void VisitedSet_Remove(int32_t positionHint, uint64_t key);
int32_t VisitedSet_Count();

template <typename T>
inline uint64_t VisitedSet_KeyOf(const T* pointer)
{
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(pointer));
}
