// CRoom: a room. The room table holds one per room asset, read from the game
// data and never played; the room being played is a live copy built from its
// asset when it is entered, kept after leaving while the room is persistent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/room/room_record.h"

class CInstance;
class CPhysicsWorld;
class CCode;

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

    // Takes every instance out of the room, leaving them to the collector.
    void RemoveAllInstances();
    // Returns the room to its defaults, its instances taken out.
    void Clear();
    // Fills this room from another: settings, views, records and the
    // source's live instances; with makeInstances, also an instance for every
    // placed record (skipping carried ids), listed in m_CreationOrder.
    void CopyFrom(const CRoom* source, bool clearFirst, bool makeInstances);
    // Takes a carried instance out of the lists without freeing it or
    // breaking its link to its object.
    void RemoveCarriedInstance(CInstance* instance);
    // The Clean Up event of every active persistent instance.
    void RunPersistentCleanUp();
    // A new placed-instance record (run-time rooms); returns its instance id.
    int32_t AddInstanceRecord(float x, float y, int32_t objectIndex);
    void FreeInstanceRecords();

    RoomInstanceList m_Active;
    RoomInstanceList m_Deactive;
    bool m_persistent = false;
    // The room's size in pixels; the Other events of leaving the room test against it.
    int32_t m_width = 640;
    int32_t m_height = 480;
    // Null for a room without physics: its instances move by the motion phase.
    CPhysicsWorld* m_pPhysicsWorld = nullptr;

    std::string m_name;
    std::string m_caption;
    bool m_hasCaption = false;
    int32_t m_speed = 30;
    uint32_t m_colour = 0xC0C0C0;  // 0xBBGGRR
    bool m_showColour = true;
    RoomBackground m_Backgrounds[kRoomBackgroundCount];
    bool m_enableViews = false;
    bool m_clearViewportBackground = true;
    bool m_clearDisplayBuffer = false;
    RoomView m_Views[kRoomViewCount];
    // Shared by every copy of the room; null for none.
    CCode* m_pCreationCode = nullptr;
    bool m_physicsWorldEnabled = false;
    int32_t m_gravityX = 0;
    int32_t m_gravityY = 0;
    float m_pixelsToMetres = 0.0f;
    int32_t m_recordVersion = 0;
    // Null for a room that has no records (made by Room_Add before any record is added).
    RoomRecordsRef m_pRecords;
    bool m_isRunTimeRoom = false;
    // Ids of the instances made from records at the last room start, in order.
    std::vector<int32_t> m_CreationOrder;
    std::vector<RoomTile> m_Tiles;

private:
    void MakeInstanceFromRecord(const RoomInstanceRecord& record);
    void CopyLiveInstances(const CRoom* source);
};

// The room being played; null before the first room starts.
extern CRoom* g_RunRoom;
