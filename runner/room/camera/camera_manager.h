// CCameraManager: the table of every camera, where a camera's id is its
// slot. Rooms name cameras by id; drawing looks the same few up every frame,
// so a lookup tries the last one found and the current room's view cameras
// before it scans the table.
#pragma once

#include <cstdint>
#include <vector>

class CCamera;
class ValueStream;
class CInstance;
struct RoomView;

class CCameraManager {
public:
    // A new camera in the first empty slot from the first run-time slot on;
    // the table doubles when none is empty.
    CCamera* CreateCamera();
    // Puts a camera at an id (-1: as CreateCamera); a camera already there is
    // destroyed. Takes the camera: one with another negative id is freed.
    void AddCamera(CCamera* camera, int32_t id);
    // A camera over a view record of a room asset, following its object.
    CCamera* CreateCameraFromView(const RoomView& view);
    // A room camera copied from the camera with that id; null when none has it.
    CCamera* CloneCamera(int32_t id);
    CCamera* GetCamera(int32_t id);
    int32_t FindIndex(int32_t id);
    void DestroyCamera(int32_t id);
    CCamera* GetActiveCamera() const { return m_active; }
    void SetActiveCamera(int32_t id) { m_active = GetCamera(id); }
    // Made on first use, for drawing with no view camera.
    CCamera* GetDefaultCamera();
    // The default camera and the cameras of the current room's eight views.
    void RefreshRoomViews();
    void StartRoom();
    // Destroys the room cameras of a room that is not persistent.
    void EndRoom();
    // Destroys every camera; run before the game data is read.
    void Reset();
    // The table in a saved game: the slot count, then per slot 0 (empty) or
    // 1 and the camera's record. Reading destroys every camera first.
    void SerializeState(ValueStream* buffer) const;
    void DeserializeState(ValueStream* buffer);
    // After the game data made the rooms' cameras: later cameras search for
    // a slot after them.
    void MarkLoadComplete() { m_firstRunTimeSlot = m_lastFound < 0 ? 0 : m_lastFound; }

    CInstance* ScriptRunner() const { return m_scriptRunner; }
    int32_t Capacity() const { return static_cast<int32_t>(m_cameras.size()); }
    CCamera* RoomViewCamera(int32_t slot) const { return m_roomViews[slot]; }
    // Cameras in the table.
    int32_t Count() const;
    // The slots a new table has, and a reset table has again.
    static constexpr int32_t kInitialSlots = 16;

private:
    void Release(int32_t slot);

    CCamera* m_active = nullptr;
    CInstance* m_scriptRunner = nullptr;
    std::vector<CCamera*> m_cameras = std::vector<CCamera*>(kInitialSlots, nullptr);
    CCamera* m_roomViews[9] = {};
    int32_t m_firstRunTimeSlot = 0;
    int32_t m_lastFound = -1;
    CCamera* m_fallback = nullptr;
};

extern CCameraManager& g_CameraManager;

// Whether the active camera has a perspective projection (room_view_queries.cpp).
bool CameraManager_PerspectiveActive();
// The current room's size; false when there is no room (room_view_queries.cpp).
bool Room_GetCurrentSize(int32_t* width, int32_t* height);
// Gives the surface stack the cameras to save and put back (room_surface_view.cpp).
void RoomSurfaceView_FillGfxHooks();
// Gives the tilemap collision tests their reads of tilemap elements and
// tilesets (tilemap_collision.cpp).
void TilemapCollision_FillHooks();
// The camera used when views are off and by surface targets; -1 none.
extern int32_t g_DefaultCameraId;

// Makes a camera and records its id as the default camera id (at game-data load).
void Room_CreateDefaultCamera();
