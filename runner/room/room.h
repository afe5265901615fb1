// CRoom: a room. The room table holds one per room asset, read from the game
// data and never played; the room being played is a live copy built from its
// asset when it is entered, kept after leaving while the room is persistent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runner/core/run_flags.h"
#include "runner/instance/instance_world.h"
#include "runner/room/layer.h"
#include "runner/room/room_record.h"

class CInstance;
class CCode;
struct ChunkView;

// The instance lists, size, persistence and physics world are the
// instance layer's part of the room (CInstanceWorld).
class CRoom final : public CInstanceWorld {
public:
    CRoom() = default;
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // A new instance of the object with the next id, in the active list, the
    // id table and the collision index, placed on the layer for its depth.
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
    // The same at a given depth; refused (null, after a report, its id used
    // up) for a managed object while the rollback session forbids making one.
    CInstance* CreateInstanceAtDepth(float x, float y, float depth, int32_t objectIndex) override;
    // The same on a layer, at the layer's depth; null for a null layer.
    CInstance* CreateInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex) override;
    CLayer* FindLayerById(int32_t layerId) override;
    CLayer* FindLayerByName(const char* name) override;
    // Adopts a built instance: collector root, active list, id table, and its
    // layer: the one holding its element when the layer data name it, else by depth.
    void AddInstance(CInstance* instance) override;

    // Takes an instance out of the room: off its layer when either flag asks,
    // out of the id table, its object's lists and the collision index; with
    // testMembership nothing more happens unless the list its deactivated
    // flag names holds it.
    void RemoveInstance(CInstance* instance, bool releaseRoot, bool removeFromLayer, bool testMembership);
    // Only unlinks the instance from whichever list holds it and drops its root.
    void UnlinkInstance(CInstance* instance);
    void ClearActiveInstances();
    void ClearDeactivatedInstances();
    // Before a rollback session restores a frame: the managed active instances leave.
    void RemoveManagedInstances();
    // Removes the instances marked destroyed (g_DestroyedInstanceCount of
    // them), first destroying the destroy-pending instances whose frame is
    // past the confirmed one (with forced: past the current one).
    void RemoveDeadInstances(bool forced = false) override;
    // When an activation changed: the deactivated list's members whose flag
    // is clear move to the end of the active list, then the active list's
    // members whose flag is set move to the end of the deactivated list.
    void UpdateActiveLists() override;
    // Layer_SyncInstanceDepth on this room (runner/room/layer/layer_remove.cpp).
    void SyncInstanceDepth(CInstance* instance) override;
    // Room_ViewVisible and View_GetCameraInverseMatrix on this room
    // (runner/room/camera/view_regions.cpp).
    bool ViewVisible(int32_t view) const override;
    bool ViewInverseMatrix(int32_t view, float matrix[16]) const override;

    // Ids of the layers with an effect (no duplicates) and of the live
    // sequence elements (duplicates allowed); removal moves the last entry
    // into the gap.
    void AddEffectLayerId(int32_t id);
    void RemoveEffectLayerId(int32_t id);
    void ClearEffectLayerIds() { m_EffectLayerIds.clear(); }
    void AddSequenceElementId(int32_t id) { m_SequenceElementIds.push_back(id); }
    void RemoveSequenceElementId(int32_t id);

    // The per-step upkeep: layers scroll and their elements animate (near the
    // start of the update); legacy backgrounds scroll (after drawing).
    void StepLayers();
    void ScrollBackgrounds();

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
    // The name the creation code runs under: empty for rooms read from a game
    // with code and their copies, absent for rooms made at run time.
    std::string m_creationCodeName;
    bool m_hasCreationCodeName = false;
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
    std::vector<int32_t> m_EffectLayerIds;
    std::vector<int32_t> m_SequenceElementIds;
    RoomLayers m_Layers;

private:
    CInstance* EnterNewInstance(CInstance* instance, CLayer* layer);
    void MakeInstanceFromRecord(const RoomInstanceRecord& record);
    void CopyLiveInstances(const CRoom* source);
};

// The room being played; null before the first room starts. It reads as a
// CRoom*; setting it sets the instance layer's g_RunWorld to the same room.
class RunRoomPointer {
public:
    constexpr RunRoomPointer() = default;
    RunRoomPointer(const RunRoomPointer&) = delete;
    RunRoomPointer& operator=(const RunRoomPointer&) = delete;
    RunRoomPointer& operator=(CRoom* room)
    {
        m_room = room;
        g_RunWorld = room;
        g_RoomInPlay = room != nullptr;
        return *this;
    }
    operator CRoom*() const { return m_room; }
    CRoom* operator->() const { return m_room; }

private:
    CRoom* m_room = nullptr;
};
extern RunRoomPointer g_RunRoom;

// Every instance of the current room showing the sprite recomputes its box
// before its next collision test (runner/room/room_instances.cpp).
void Room_MarkSpriteInstancesBBoxDirty(int32_t spriteIndex);

// The room's per-step layer upkeep (scrolling, element animation) and the
// legacy backgrounds' scrolling; nothing for a null room
// (runner/room/room_step_layers.cpp).
void Room_UpdateLayers(CRoom* room);
void Room_ScrollBackgrounds(CRoom* room);

// The room's physics world, made when the room asks for one, copied with a
// live copy (settings and gravity, no bodies) and destroyed with it; and the
// sequence list of a record of version 3 and later, which the sequences'
// hook places (runner/room/room_sequence_list.cpp).
void Room_CreatePhysicsWorld(CRoom* room);
void Room_CopyPhysicsWorld(CRoom* destination, const CRoom* source);
void Room_DestroyPhysicsWorld(CRoom* room);
void Room_ReadSequences(CRoom* room, const ChunkView& file, uint32_t sequenceDataOffset);
