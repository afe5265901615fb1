// CInstanceWorld: the room being played as the instance layer sees it: its
// two instance lists, its size, whether it persists, its physics world, and
// what only the room can do for an instance (placing it on a layer, keeping
// its lists, its views). CRoom (runner/room/room.h) derives from it and
// fills in the rest; instance code reaches the running room through
// g_RunWorld, which setting g_RunRoom keeps equal to it.
#pragma once

#include <cstdint>

class CInstance;
class CLayer;
class CPhysicsWorld;

// A list of instances linked through their m_pNext and m_pPrevious.
struct RoomInstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    void Append(CInstance* instance);
    void Prepend(CInstance* instance);
    void Remove(CInstance* instance);
    bool Contains(const CInstance* instance) const;
};

class CInstanceWorld {
public:
    // A new instance of the object with the next id, in the active list, the
    // id table and the collision index, placed on the layer for its depth;
    // refused (null, after a report) for a managed object while the rollback
    // session forbids making one.
    virtual CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex) = 0;
    // The same on a layer of this room, at the layer's depth; null for a null layer.
    virtual CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex) = 0;
    // A layer of this room by its id, or by its name without regard to case; null when none.
    virtual CLayer* FindLayerById(int32_t layerId) = 0;
    virtual CLayer* FindLayerByName(const char* name) = 0;
    // Adopts a built instance: collector root, active list, id table, and its layer.
    virtual void AddInstance(CInstance* instance) = 0;
    // Moves the instances of the activation-change list between the active
    // and deactivated lists by their deactivated flag.
    virtual void UpdateActiveLists() = 0;
    // Removes the instances marked destroyed, first destroying the
    // destroy-pending instances whose frame is past the confirmed one (with
    // forced: past the current one).
    virtual void RemoveDeadInstances(bool forced = false) = 0;
    // Re-places the instance on a layer of its new depth.
    virtual void SyncInstanceDepth(CInstance* instance) = 0;
    // Whether the room draws through views and view (0 to 7) is visible.
    virtual bool ViewVisible(int32_t view) const = 0;
    // The inverse view-projection matrix of the view's camera, the camera
    // updated first when it needs it; false when the view has no camera.
    virtual bool ViewInverseMatrix(int32_t view, float matrix[16]) const = 0;

    RoomInstanceList m_Active;
    RoomInstanceList m_Deactive;
    bool m_persistent = false;
    // The room's size in pixels; the Other events of leaving the room test against it.
    int32_t m_width = 640;
    int32_t m_height = 480;
    // Null for a room without physics: its instances move by the motion phase.
    CPhysicsWorld* m_pPhysicsWorld = nullptr;

protected:
    CInstanceWorld() = default;
    ~CInstanceWorld() = default;
    CInstanceWorld(const CInstanceWorld&) = delete;
    CInstanceWorld& operator=(const CInstanceWorld&) = delete;
};

// The room being played; null before the first room starts. Set only through
// g_RunRoom (runner/room/room.h).
extern CInstanceWorld* g_RunWorld;
// The index of the running room.
extern int32_t g_CurrentRoomIndex;
// The room transition kind; always 0 in this system.
extern int32_t g_TransitionKind;
