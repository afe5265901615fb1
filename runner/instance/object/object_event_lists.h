// Per event type and subtype, the objects whose event map holds that event,
// so that the event phases visit only instances that have something to run;
// and the pairs of objects with collision events between them. Both are
// built from the object definitions at every game start and restart (after
// inheritance and collision widening) and stay fixed while the game runs.
#pragma once

#include <cstdint>

// The table covers event types 0 to 14 and subtypes 0 to 255. Only these
// subtypes are built (inclusive); every other cell stays empty:
//   Create, Destroy, PreCreate 0; Alarm 0-12; Step 0-16; Draw 0-77;
//   Keyboard, Mouse, Other, Key Press, Key Release, Gesture 0-128;
//   Collision, type 11 and Clean Up none.
// An object is listed when its event has code; alarms are listed without.
constexpr int32_t EVENT_LIST_TYPE_COUNT = 15;
constexpr int32_t EVENT_LIST_SUBTYPE_COUNT = 256;

// Builds every list, then the collision pairs.
void Object_BuildEventLists();
// Rebuilds the cells (type, 0) to (type, highestSubtype) and empties the rest of the type.
void Object_BuildEventListsForType(int32_t type, int32_t highestSubtype);
// Frees every cell's storage and empties the pair set.
void Object_FreeEventLists();
// The object indexes listed for the event, ascending; null with a count of 0
// for an empty cell or one outside the table.
const int32_t* Object_GetEventList(int32_t type, int32_t subtype, int32_t* count);

// Marks the objects that take part in collision events (object flag 0x8),
// and fills the pair set when a managed object or a physics object asks for
// pairs, or the game's feature mask has bit 57 set.
void CreateColPairs();
// The key of a pair, whichever object defines the event: the larger index in
// the upper 32 bits, the smaller in the lower.
uint64_t CollisionPair_Key(int32_t a, int32_t b);
bool CollisionPair_Contains(int32_t a, int32_t b);
int32_t CollisionPair_Count();
// Every key of the set, in the set's own order.
void CollisionPair_ForEach(void (*visit)(uint64_t key, void* context), void* context);
