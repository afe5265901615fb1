// What rooms reach of cameras (runner/room/room_cameras.cpp), and of
// sequences and physics worlds, which land later: until then those entry
// points do nothing (runner/room/room_services_pending.cpp).
#pragma once

#include <cstdint>

#include "runner/gamedata/chunk_view.h"

class CRoom;
class CLayer;
class CInstance;
struct RoomView;

// A camera made from a view of a room asset; its id, or -1.
int32_t Room_CreateViewCamera(const RoomView& view);
// A clone of a camera for a live room; -1 when the camera does not exist.
int32_t Room_CloneCamera(int32_t cameraId);
// Keeps a persistent room's cameras, then lets the cameras' room end free the others.
void Room_EndCameras(CRoom* room);
void Room_StartCameras(CRoom* room);
// Before the game data is read, every camera goes; after its rooms, the
// default camera is made and later cameras take slots after theirs.
void Room_ResetCameras();
void Room_CamerasLoaded();
void Room_CreatePhysicsWorld(CRoom* room);
void Room_CopyPhysicsWorld(CRoom* destination, const CRoom* source);
void Room_DestroyPhysicsWorld(CRoom* room);
// The sequence list of a record of version 3 and later.
void Room_ReadSequences(CRoom* room, const ChunkView& file, uint32_t sequenceDataOffset);
void Room_CopyLayers(CRoom* destination, const CRoom* source);
void Room_StartLayers(CRoom* room);
// Room end: the elements lose their run-time data (runner/room/layer_runtime.cpp).
void Room_SuspendLayers(CRoom* room);
void Room_ClearLayers(CRoom* room);
// Puts an instance on the room's layer for its depth (made when missing).
void Layer_AddInstance(CRoom* room, CInstance* instance);
int32_t Layer_GetDepth(const CLayer* layer);
// Files the instance's element again after it moved between the active and deactivated lists.
void Layer_RefileInstance(CRoom* room, CInstance* instance);
