// After the records are read: parents are linked, inherited events are copied
// into each object's map, and collision events are widened to the
// descendants of the other object, so dispatch never walks a parent chain.
#include <utility>
#include <vector>

#include "runner/core/console.h"
#include "runner/core/timing.h"
#include "runner/gamedata/game_data.h"
#include "runner/instance/object/object_table.h"

namespace {

constexpr int32_t kCollisionEvent = 4;
constexpr int32_t kHighestLinkedParent = 99999;

int32_t TypeOf(int64_t key) { return static_cast<int32_t>(key >> 32); }
int32_t SubtypeOf(int64_t key) { return static_cast<int32_t>(static_cast<uint32_t>(key)); }

const char* ObjectNameOf(const CObjectDef* object)
{
    return object->m_pName != nullptr ? object->m_pName : "(no name)";
}

// Record indexes are OBJT positions, so they index this array directly.
enum : uint8_t { kUnvisited, kOnPath, kDone };

// Follows every chain up by parent index (the widest notion of parent any
// walk uses) and reports the first chain that comes back to an object on it.
bool CheckChainsEnd()
{
    std::vector<uint8_t> state(static_cast<size_t>(g_ObjectCount), kUnvisited);
    std::vector<CObjectDef*> path;
    bool sound = true;
    Object_Visit([&](CObjectDef* start) {
        if (!sound) return;
        path.clear();
        for (CObjectDef* object = start; object != nullptr; object = Object_ParentByIndex(object)) {
            uint8_t& mark = state[static_cast<size_t>(object->m_index)];
            if (mark == kDone) break;
            if (mark == kOnPath) {
                if (object->m_parentIndex == object->m_index)
                    GameData_Fail("Object %d (%s) is its own parent", object->m_index, ObjectNameOf(object));
                else
                    GameData_Fail("The parent chain of object %d (%s) loops back to it", object->m_index,
                                  ObjectNameOf(object));
                sound = false;
                return;
            }
            mark = kOnPath;
            path.push_back(object);
        }
        for (CObjectDef* object : path) state[static_cast<size_t>(object->m_index)] = kDone;
    });
    return sound;
}

void InheritEvents()
{
    const int32_t limit = Object_ChainLimit();
    Object_Visit([limit](CObjectDef* object) {
        EventMap& events = *object->m_pEvents;
        CObjectDef* ancestor = Object_ParentByIndex(object);
        for (int32_t step = 0; ancestor != nullptr && step < limit; ++step) {
            ancestor->m_pEvents->ForEach([&events, object](int64_t key, CEvent* event) {
                if (!events.Contains(key)) Object_AddEvent(object, key, event);
            });
            ancestor = Object_ParentByIndex(ancestor);
        }
    });
}

struct Seed {
    CEvent* event;
    CObjectDef* other;
};

// Kept for the whole load so each object does not allocate afresh.
struct WideningScratch {
    std::vector<Seed> seeds;
    std::vector<CObjectDef*> pending;
};

void WidenOne(CObjectDef* object, WideningScratch& scratch)
{
    EventMap& events = *object->m_pEvents;
    scratch.seeds.clear();
    events.ForEach([&scratch](int64_t key, CEvent* event) {
        if (TypeOf(key) != kCollisionEvent) return;
        CObjectDef* other = Object_Get(SubtypeOf(key));
        if (other != nullptr && other->m_pChildren->Count() > 0) scratch.seeds.push_back({event, other});
    });
    for (const Seed& seed : scratch.seeds) {
        scratch.pending.clear();
        auto pushChildren = [&scratch](CObjectDef* parent) {
            parent->m_pChildren->ForEach([&scratch](int32_t, CObjectDef* child) { scratch.pending.push_back(child); });
        };
        pushChildren(seed.other);
        while (!scratch.pending.empty()) {
            CObjectDef* child = scratch.pending.back();
            scratch.pending.pop_back();
            const int64_t key = Event_Key(kCollisionEvent, child->m_index);
            // An own (or nearer) collision event with this child covers its subtree.
            if (events.Contains(key)) continue;
            Object_AddEvent(object, key, seed.event);
            pushChildren(child);
        }
    }
    if (object->m_pParent != nullptr) {
        object->m_pParent->m_pEvents->ForEach([&events, object](int64_t key, CEvent* event) {
            if (TypeOf(key) == kCollisionEvent && Object_Exists(SubtypeOf(key)) && !events.Contains(key))
                Object_AddEvent(object, key, event);
        });
    }
    object->m_flags |= OBJECT_COLLISIONS_WIDENED;
}

// Each object after its parent, every object once.
void WidenCollisionEvents()
{
    WideningScratch scratch;
    scratch.seeds.reserve(256);
    std::vector<CObjectDef*> chain;
    const int32_t limit = Object_ChainLimit();
    Object_Visit([&](CObjectDef* object) {
        chain.clear();
        for (CObjectDef* next = object; next != nullptr && (next->m_flags & OBJECT_COLLISIONS_WIDENED) == 0 &&
                                        static_cast<int32_t>(chain.size()) < limit;
             next = next->m_pParent)
            chain.push_back(next);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) WidenOne(*it, scratch);
    });
}

}  // namespace

bool Object_LinkParents()
{
    if (!CheckChainsEnd()) return false;
    Object_Visit([](CObjectDef* object) {
        const int32_t parentIndex = object->m_parentIndex;
        if (parentIndex < 0 || parentIndex > kHighestLinkedParent) return;
        CObjectDef* parent = Object_Get(parentIndex);
        if (parent == nullptr) return;
        object->m_pParent = parent;
        parent->m_pChildren->Insert(object->m_index, object);
    });
    return true;
}

void Object_ResolveEvents()
{
    const int64_t start = Timing_GetTimeUS();
    InheritEvents();
    WidenCollisionEvents();
    const int64_t spent = Timing_GetTimeUS() - start;
    g_DebugConsole->Output("Collision Event time(microsecs)=%ld\n", static_cast<long>(spent));
}
