// Object definitions: the templates instances are made from, with their
// events. Built once from the OBJT chunk while the game loads; inherited and
// widened collision events are resolved into each object's own event map
// then, so dispatch never walks the parent chain.
#pragma once

#include <cstdint>
#include <vector>

#include "runner/core/hash_map.h"
#include "runner/gamedata/chunk_view.h"

class CCode;
class CInstance;
class OVObjectBase;

// A doubly linked list of element pointers; it never owns the elements.
template <typename T>
struct SLinkedList {
    struct Node {
        Node* next;
        Node* previous;
        T* element;
    };
    Node* head = nullptr;
    Node* tail = nullptr;
    int32_t count = 0;

    void Append(T* element);
    // Removes the first node holding the element; false when none does.
    bool Remove(T* element);
    void Clear();
};

template <typename T>
void SLinkedList<T>::Append(T* element)
{
    Node* node = new Node{nullptr, tail, element};
    if (tail != nullptr)
        tail->next = node;
    else
        head = node;
    tail = node;
    ++count;
}

template <typename T>
bool SLinkedList<T>::Remove(T* element)
{
    for (Node* node = head; node != nullptr; node = node->next) {
        if (node->element != element) continue;
        (node->previous != nullptr ? node->previous->next : head) = node->next;
        (node->next != nullptr ? node->next->previous : tail) = node->previous;
        delete node;
        --count;
        return true;
    }
    return false;
}

template <typename T>
void SLinkedList<T>::Clear()
{
    for (Node* node = head; node != nullptr;) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head = tail = nullptr;
    count = 0;
}

// One event of one object. Shared: an object that inherits an event, or a
// widened collision event, holds the defining object's CEvent.
struct CEvent {
    CCode* m_pCode = nullptr;  // null for an event without code
    int32_t m_owner = -1;      // index of the object that defined it
};

// (type << 32) | subtype, the subtype widened with its sign.
inline int64_t Event_Key(int32_t type, int32_t subtype)
{
    return static_cast<int64_t>(static_cast<uint64_t>(static_cast<uint32_t>(type)) << 32 |
                                static_cast<uint64_t>(static_cast<int64_t>(subtype)));
}

struct EventKeyTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(int64_t key)
    {
        const uint32_t hash =
            (static_cast<uint32_t>((static_cast<uint64_t>(key) * 0x9E3779B97F4A7C55ull) >> 32) + 1u) & 0x7fffffffu;
        return hash != 0 ? hash : 1u;
    }
    static bool Equal(int64_t a, int64_t b) { return a == b; }
};
using EventMap = CHashMap<int64_t, CEvent*, EventKeyTraits>;

class CObjectDef;
struct ObjectIndexTraits {
    static constexpr bool kLookupByHashAlone = false;
    static uint32_t Hash(int32_t key) { return Hash_Int32(key); }
    static bool Equal(int32_t a, int32_t b) { return a == b; }
};
using ObjectChildMap = CHashMap<int32_t, CObjectDef*, ObjectIndexTraits>;

// Events that the per-instance passes of every step ask about, as bits of
// m_eventBits beside the event map: present, with code or without, unless
// the bit says otherwise.
enum ObjectEventBits : uint32_t {
    OBJECT_EVENT_DRAW = 0x1,            // Draw, the normal drawing
    OBJECT_EVENT_ANIMATION_END = 0x2,   // Other, Animation End
    OBJECT_EVENT_END_OF_PATH = 0x4,     // Other, End Of Path
    OBJECT_EVENT_COLLISION_CODE = 0x8,  // a Collision event with code, with any object
};

enum ObjectDefFlags : uint32_t {
    OBJECT_SOLID = 0x1,
    OBJECT_VISIBLE = 0x2,
    OBJECT_PERSISTENT = 0x4,
    OBJECT_COLLISION_EVENTS = 0x8,
    OBJECT_IN_COLLISION_TREE = 0x20,
    OBJECT_COLLISIONS_WIDENED = 0x40,
    OBJECT_MANAGED = 0x80,
};

struct PhysicsPoint {
    float x;
    float y;
};

class CObjectDef {
public:
    explicit CObjectDef(int32_t index);
    ~CObjectDef();
    CObjectDef(const CObjectDef&) = delete;
    CObjectDef& operator=(const CObjectDef&) = delete;

    char* m_pName = nullptr;
    CObjectDef* m_pParent = nullptr;
    ObjectChildMap* m_pChildren;
    EventMap* m_pEvents;
    PhysicsPoint* m_pPhysicsPoints = nullptr;
    bool m_usesPhysics = false;
    bool m_sensor = false;
    bool m_awake = false;
    bool m_kinematic = false;
    int32_t m_shapeKind = 0;
    int32_t m_collisionGroup = 0;
    float m_density = 0.0f;
    float m_restitution = 0.0f;
    float m_linearDamping = 0.0f;
    float m_angularDamping = 0.0f;
    float m_friction = 0.0f;
    int32_t m_physicsPointCount = 0;
    SLinkedList<CInstance> m_ownInstances;
    SLinkedList<CInstance> m_treeInstances;  // this object's and its descendants'
    uint32_t m_flags = OBJECT_VISIBLE;
    uint32_t m_eventBits = 0;  // ObjectEventBits, kept by Object_AddEvent
    int32_t m_spriteIndex = -1;
    int32_t m_depth = 0;
    int32_t m_parentIndex = -1;
    int32_t m_maskIndex = -1;
    int32_t m_index;
};

// The object table.
extern int32_t g_ObjectCount;  // OBJT entries plus the internal object
extern int32_t g_InternalObjectIndex;
extern bool g_AnyObjectManaged;

void Object_Init();
bool Object_LoadChunk(const ChunkView& chunk);
bool Object_Exists(int32_t index);
CObjectDef* Object_Get(int32_t index);
// The object's name (null when it was empty); "<undefined>" for no object.
const char* Object_GetName(int32_t index);
int32_t Object_FindByName(const char* name);
void Object_ListIndexes(std::vector<int32_t>* indexes);
CEvent* Object_FindEvent(const CObjectDef* object, int32_t type, int32_t subtype);
bool Object_HasEvent(const CObjectDef* object, int32_t type, int32_t subtype);
// The one way an event enters an object's map: keeps m_eventBits.
void Object_AddEvent(CObjectDef* object, int64_t key, CEvent* event);
bool Object_HasAncestor(const CObjectDef* object, int32_t ancestorIndex);
void Object_AddInstance(CObjectDef* object, CInstance* instance);
void Object_RemoveInstance(CObjectDef* object, CInstance* instance);
void Object_ClearInstanceLists(CObjectDef* object);
void Object_ClearAllInstanceLists();
void Object_MarkCollisionTree(CObjectDef* object);
// An object that takes no part in collisions of its own joins the index
// (flag 0x20) when one of its ancestors does.
void Object_InheritCollision(CObjectDef* object);
void Object_PrintCount();
void Object_FreeAll();
// Calls visit(object) for every object in table order.
void Object_ForEach(void (*visit)(CObjectDef* object, void* context), void* context);

// The cursor every loop over the instances of a target uses: Begin, then Next
// until null, with Advance after each instance. Instances are yielded
// whatever their flags; callers skip the ones their operation excludes.
struct ObjectIterator {
    SLinkedList<CInstance>::Node* objectCursor = nullptr;
    CInstance* roomCursor = nullptr;
    CInstance* deactivatedCursor = nullptr;
    CObjectDef* object = nullptr;
    OVObjectBase* single = nullptr;
    int32_t target = 0;
    int32_t state = -1;
    int32_t position = 0;
    bool includeDeactivated = false;
};

void ObjectIter_Begin(ObjectIterator* iterator, int32_t target, CInstance* self, CInstance* other,
                      bool includeDeactivated);
// The instance (or, for the global target, the global object) under the cursor, or null.
OVObjectBase* ObjectIter_Next(ObjectIterator* iterator);
void ObjectIter_Advance(ObjectIterator* iterator);
