// CInstance: one instance of an object in the current room. An OVObjectBase
// of kind 1 whose variables live in its variable map; rooms keep it in their
// lists, its object keeps it in its instance lists, the id table finds it.
#pragma once

#include <cstdint>

#include "runner/core/object/object_base.h"

class CCode;
class CObjectDef;
class CPhysicsObject;
class CSkeletonInstance;
class OVObjectBase;

enum InstanceFlags : uint32_t {
    INSTANCE_DESTROYED = 0x1,
    INSTANCE_DEACTIVATED = 0x2,
    INSTANCE_CREATED = 0x4,
    INSTANCE_BBOX_DIRTY = 0x8,
    INSTANCE_VISIBLE = 0x10,
    INSTANCE_SOLID = 0x20,
    INSTANCE_PERSISTENT = 0x40,
    INSTANCE_DESTROYING = 0x80,
    INSTANCE_CARRIED_INTO_ROOM = 0x100,
    INSTANCE_PRECISE_SHAPE = 0x200,
    INSTANCE_ON_LAYER = 0x400,
    INSTANCE_TIMELINE_RUNNING = 0x800,
    INSTANCE_TIMELINE_LOOPS = 0x1000,
    INSTANCE_WAS_OUTSIDE_ROOM = 0x2000,
    INSTANCE_SIMPLE_DRAWING = 0x4000,
    INSTANCE_IN_COLLISION_TREE = 0x8000,
    INSTANCE_CREATED_BY_SEQUENCE = 0x10000,
    INSTANCE_IN_SEQUENCE = 0x20000,
    INSTANCE_QUEUED_FOR_RELINK = 0x40000,
    INSTANCE_IN_DEACTIVATED_LIST = 0x80000,
    INSTANCE_DESTRUCTION_PENDING = 0x100000,
    INSTANCE_MANAGED = 0x200000,
    INSTANCE_PENDING_RUNS_DESTROY = 0x400000,
    INSTANCE_SEQUENCE_CONTROLLED = 0x800000,
    INSTANCE_DRAWN_BY_SEQUENCE = 0x1000000,
};
// Skipped by tests that want live instances.
constexpr uint32_t INSTANCE_DEAD_MASK = 0x100001;
constexpr uint32_t INSTANCE_INACTIVE_MASK = 0x100003;

constexpr int32_t INSTANCE_ALARM_COUNT = 12;
constexpr int32_t INSTANCE_FIRST_ID = 100000;

// Path and timeline state; created by the first write to any of its fields.
struct InstancePathRecord {
    int32_t i_pathindex = -1;
    float i_pathposition = 0.0f;
    float i_pathpositionprevious = 0.0f;
    float i_pathspeed = 0.0f;
    float i_pathscale = 0.0f;  // only a path start runs a path, and it writes the scale
    float i_pathorientation = 0.0f;
    int32_t i_pathend = 0;
    float i_pathxstart = 0.0f;
    float i_pathystart = 0.0f;
    int32_t i_timelineindex = -1;
    float i_timelineprevposition = 0.0f;
    float i_timelineposition = 0.0f;
    float i_timelinespeed = 1.0f;
};

// Membership of one of the collision index's lists or the with-collection list.
struct InstanceListLink {
    InstanceListLink* next;
    InstanceListLink* previous;
    void* owningList;
};

// On a cache line of its own, so that the fields every step reads (below)
// take two lines and not three: a room of thousands of instances is walked
// several times a frame, from memory the frame's drawing has pushed out.
class alignas(64) CInstance : public OVObjectBase {
public:
    CInstance(float x, float y, int32_t id, int32_t objectIndex, bool joinObjectLists);
    ~CInstance() override;

    bool Mark4GC(uint32_t* liveBitmap, int32_t bitmapSize) override;
    void Free(bool keepMap) override;
    void ThreadFree(bool keepMap, GCDecRefList* releaseList) override;
    void PreFree() override;
    int32_t InstanceId() const override;
    void LeavingRoots() override;

    // The path record, made on first use.
    InstancePathRecord* Path();

    // What the passes of every step read of each instance comes first, in the
    // fewest cache lines: the list links, flags, position and motion (all the
    // motion pass reads, on the first line), then the image fields.
    CInstance* m_pNext = nullptr;  // the room's active or deactivated list
    CInstance* m_pPrevious = nullptr;
    CObjectDef* m_pObject = nullptr;
    InstancePathRecord* pPath = nullptr;
    uint32_t m_Instflags = INSTANCE_DRAWN_BY_SEQUENCE;
    int32_t i_spriteindex = -1;
    float i_x = 0.0f;
    float i_y = 0.0f;
    float i_friction = 0.0f;
    float i_gravity = 0.0f;
    float i_hspeed = 0.0f;
    float i_vspeed = 0.0f;
    uint64_t m_creationSerial = 0;
    CSkeletonInstance* m_pSkeletonInstance = nullptr;
    float i_imageindex = 0.0f;
    float i_framesWrapped = 0.0f;
    float i_imagespeed = 1.0f;
    float i_imagescalex = 1.0f;
    float i_imagescaley = 1.0f;
    float i_imageangle = 0.0f;
    float i_imagealpha = 1.0f;
    uint32_t i_imageblend = 0xFFFFFF;
    float i_xprevious = 0.0f;
    float i_yprevious = 0.0f;
    int32_t i_objectindex = 0;
    float i_depth = 0.0f;

    CPhysicsObject* m_pPhysicsObject = nullptr;
    CSkeletonInstance* m_pMaskSkeletonInstance = nullptr;
    OVObjectBase* m_pSequenceInstance = nullptr;
    int32_t i_id = 0;
    // Play position, the position before the last step, and direction in the
    // sprite's own sequence, for a sprite whose frames are one.
    float i_sequencePos = 0.0f;
    float i_lastSequencePos = 0.0f;
    float i_sequenceDir = 1.0f;
    float i_xstart = 0.0f;
    float i_ystart = 0.0f;
    float i_direction = 0.0f;
    float i_speed = 0.0f;
    float i_gravitydir = 270.0f;
    float i_bbox[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
    int32_t timer[INSTANCE_ALARM_COUNT];
    int64_t m_destroyFrame = -1;
    CCode* m_pCreationCode = nullptr;
    CCode* m_pPreCreationCode = nullptr;
    CObjectDef* m_pRelinkObject = nullptr;
    int32_t m_layerId = -1;
    int32_t i_maskindex = -1;
    int16_t m_nMouseOver = 2;
    bool m_preFreed = false;  // PreFree has taken it out of every list and table
    InstanceListLink m_candidateLink;
    InstanceListLink m_updateLink;
    InstanceListLink m_withLink;
    float i_lastImageNumber = -1.0f;
    uint32_t m_lastCollisionPhase = 0xFFFFFFFF;
};

// Self or other may be a struct where an instance is looked for.
inline bool Instance_IsInstance(const CInstance* self)
{
    return self != nullptr && reinterpret_cast<const OVObjectBase*>(self)->m_objectKind == OBJECT_KIND_INSTANCE;
}
inline bool Instance_IsLive(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_INACTIVE_MASK) == 0; }

// Ids and the id table.
extern uint32_t g_LastInstanceId;
extern uint64_t g_EventSerial;
void Instance_SetLastId(uint32_t id);
// The next id: the last id plus one, stored back.
int32_t Instance_NextId();
CInstance* Instance_FindById(int32_t id);
void InstanceIdMap_Insert(CInstance* instance);
void InstanceIdMap_Remove(int32_t id);
void InstanceIdMap_Purge();

// The pending lists, applied by the list update after every event phase.
struct InstanceList {
    CInstance** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    bool Contains(const CInstance* instance) const;
    void AppendUnique(CInstance* instance);
    void Remove(const CInstance* instance);
    void Clear() { count = 0; }
    // Empty, with room for exactly kInitialCapacity instances: the state each
    // start of a game finds.
    void ResetToInitial();
    static constexpr int32_t kInitialCapacity = 32;
};
extern InstanceList g_ActivationChangeList;
extern InstanceList g_RelinkList;
extern InstanceList g_DepthChangeList;
// An instance leaving for good leaves the lists of changes still to apply.
void Run_RemoveFromPendingLists(CInstance* instance);
// Cached snapshots of the instance built-ins are stale once these are set.
extern bool g_ActiveSnapshotChanged;
extern bool g_DeactivatedSnapshotChanged;

void Instance_SetObjectIndex(CInstance* instance, int32_t objectIndex, bool joinLists);
void Instance_ChangeObject(CInstance* instance, int32_t objectIndex);
void Instance_RelinkObject(CInstance* instance);
// Relinks every instance of the relink list, clears their queued flag and empties the list.
void Instance_ApplyRelinkList();
// The object whose instance lists hold the instance (unless it is held in the
// room's deactivated list): while a change of object waits, the old one.
CObjectDef* Instance_ListedObject(const CInstance* instance);
// Leaves the lists of its object (and of the object a waiting change left) and forgets both.
void Instance_LeaveObjectLists(CInstance* instance);
void Instance_CopyFrom(CInstance* target, const CInstance* source, bool joinLists);
void Instance_Activate(CInstance* instance);
void Instance_Deactivate(CInstance* instance);
void Instance_SetDeactivated(CInstance* instance, bool deactivated);
void Instance_UnlinkFromLists(CInstance* instance);
// The shared prototype of every instance ("[[Instance]]").
OVObjectBase* Instance_GetPrototype();

// Dead instances are skipped by variable reads and writes.
inline bool Instance_IsDead(const CInstance* instance) { return (instance->m_Instflags & INSTANCE_DEAD_MASK) != 0; }
