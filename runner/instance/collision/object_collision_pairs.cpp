// Which objects take part in collision events, and the set of object pairs
// that collide. The event maps already hold inherited and widened collision
// events, so a child whose parent collides with B is paired with B, and an
// object colliding with B is paired with B's descendants.
#include <cinttypes>

#include "runner/core/console.h"
#include "runner/core/hash_map.h"
#include "runner/core/timing.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/events/event_types.h"
#include "runner/instance/object/object_def.h"
#include "runner/instance/object/object_event_lists.h"
#include "runner/instance/object/object_event_lists_internal.h"

namespace {

struct PairKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(uint64_t key) { return EventKeyTraits::Hash(static_cast<int64_t>(key)); }
    static bool Equal(uint64_t a, uint64_t b) { return a == b; }
};
using CollisionPairSet = CHashMap<uint64_t, uint8_t, PairKeyTraits>;

// Made on first use: the map allocates through the memory manager.
CollisionPairSet* s_pairs = nullptr;

CollisionPairSet& Pairs()
{
    if (s_pairs == nullptr) s_pairs = new CollisionPairSet();
    return *s_pairs;
}

constexpr uint64_t kFeaturePairsForAllCollisions = uint64_t{1} << 57;

bool PairsWanted(const std::vector<CObjectDef*>& objects)
{
    if (g_AnyObjectManaged) return true;
    for (const CObjectDef* object : objects)
        if (object->m_usesPhysics) return true;
    return false;
}

// Calls visit(other index, other record or null) for each collision event of the object.
template <typename Visit>
void ForEachCollisionEvent(const CObjectDef* object, Visit&& visit)
{
    object->m_pEvents->ForEach([&](int64_t key, CEvent*) {
        const EventKeyParts parts = Event_SplitKey(key);
        if (parts.type == EVENT_COLLISION) visit(parts.subtype, Object_Get(parts.subtype));
    });
}

// Without a managed or physics object (or the feature bit) nothing reads the
// pairs: only the flags are set.
void MarkColliders(const std::vector<CObjectDef*>& objects)
{
    for (CObjectDef* object : objects) {
        ForEachCollisionEvent(object, [object](int32_t, CObjectDef* other) {
            object->m_flags |= OBJECT_COLLISION_EVENTS;
            if (other != nullptr) other->m_flags |= OBJECT_COLLISION_EVENTS;
        });
    }
}

// The flags and the pairs; answers the number of objects with collision events.
int32_t MarkAndPair(const std::vector<CObjectDef*>& objects)
{
    int32_t colliding = 0;
    for (CObjectDef* object : objects) {
        bool counted = false;
        ForEachCollisionEvent(object, [&](int32_t otherIndex, CObjectDef* other) {
            if (!counted) ++colliding;
            counted = true;
            object->m_flags |= OBJECT_COLLISION_EVENTS;
            if (other == nullptr) return;
            other->m_flags |= OBJECT_COLLISION_EVENTS;
            Pairs().Insert(CollisionPair_Key(object->m_index, otherIndex), 1);
        });
    }
    return colliding;
}

}  // namespace

uint64_t CollisionPair_Key(int32_t a, int32_t b)
{
    const int32_t larger = a > b ? a : b;
    const int32_t smaller = a > b ? b : a;
    return static_cast<uint64_t>(static_cast<uint32_t>(larger)) << 32 | static_cast<uint32_t>(smaller);
}

bool CollisionPair_Contains(int32_t a, int32_t b)
{
    return s_pairs != nullptr && s_pairs->Contains(CollisionPair_Key(a, b));
}

int32_t CollisionPair_Count() { return s_pairs != nullptr ? s_pairs->Count() : 0; }

void CollisionPair_ForEach(void (*visit)(uint64_t key, void* context), void* context)
{
    if (s_pairs == nullptr) return;
    s_pairs->ForEach([visit, context](uint64_t key, uint8_t) { visit(key, context); });
}

void CollisionPair_Clear()
{
    delete s_pairs;
    s_pairs = nullptr;
}

void CreateColPairs()
{
    const int64_t start = Timing_GetTimeUS();
    // A restart, or another game, starts from an empty set.
    CollisionPair_Clear();
    const std::vector<CObjectDef*> objects = Object_RecordsInIndexOrder();
    int32_t colliding = 0;
    if (!PairsWanted(objects) && (g_GameHeader.featureMask & kFeaturePairsForAllCollisions) == 0)
        MarkColliders(objects);
    else
        colliding = MarkAndPair(objects);
    const int64_t elapsed = Timing_GetTimeUS() - start;
    g_DebugConsole->Output("CreateColPairs took %lfs %" PRId64
                           " usecs for %d object types obj_col_numb=%d physobjcount=%d resizes %d "
                           "final size %d\n",
                           static_cast<double>(elapsed / 1000) / 1000.0, elapsed, g_ObjectCount, 0, colliding, 0,
                           CollisionPair_Count());
}
