// What the event lists and the collision pairs share: the object records in
// ascending index order (the object table itself is kept in bucket order).
#pragma once

#include <cstdint>
#include <vector>

class CObjectDef;

std::vector<CObjectDef*> Object_RecordsInIndexOrder();

// The event map key split into type and subtype. A negative subtype spreads
// its sign over the type half, so such keys read as type -1, which no list
// takes.
struct EventKeyParts {
    int32_t type;
    int32_t subtype;
};
inline EventKeyParts Event_SplitKey(int64_t key)
{
    return {static_cast<int32_t>(key >> 32), static_cast<int32_t>(static_cast<uint32_t>(key))};
}

// Empties the collision pair set.
void CollisionPair_Clear();
