// CRoom: a room being played: its active and deactivated instance lists.
// (The room record, layers, views and switching build on this.)
#pragma once

#include <cstdint>

class CInstance;
class CPhysicsWorld;

// A list of instances linked through their m_pNext and m_pPrevious.
struct RoomInstanceList {
    CInstance* first = nullptr;
    CInstance* last = nullptr;
    int32_t count = 0;

    void Append(CInstance* instance);
    void Remove(CInstance* instance);
    bool Contains(const CInstance* instance) const;
};

class CRoom {
public:
    CRoom() = default;
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // A new instance of the object with the next id, at the depth, in this room.
    CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex);
    // Adds a built instance to the active list and the id table.
    void AddInstance(CInstance* instance);
    // Removes destroyed instances from the lists and the id table.
    void RemoveDeadInstances();
    // Moves the instances of the activation-change list between the active
    // and deactivated lists by their deactivated flag.
    void UpdateActiveLists();

    RoomInstanceList m_Active;
    RoomInstanceList m_Deactive;
    bool m_persistent = false;
    // The room's size in pixels; the Other events of leaving the room test against it.
    int32_t m_width = 0;
    int32_t m_height = 0;
    // Null for a room without physics: its instances move by the motion phase.
    CPhysicsWorld* m_pPhysicsWorld = nullptr;
};

// The room being played; null before the first room starts.
extern CRoom* g_RunRoom;
