// What rooms do with cameras (runner/room/camera/room_cameras.cpp): every view of a
// room asset gets a camera when the game data is read, every live room
// clones them, and a room's end keeps the cameras of a persistent room.
#pragma once

#include <cstdint>

class CRoom;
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
