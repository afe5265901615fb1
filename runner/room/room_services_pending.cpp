// Stands in for cameras, layers and physics worlds until they are built: a
// room has no cameras (every view's camera id is -1), no layers and no world,
// and instances stand on no layer.
#include "runner/room/room_services.h"

int32_t Room_CreateViewCamera(const RoomView& /*view*/) { return -1; }
int32_t Room_CloneCamera(int32_t /*cameraId*/) { return -1; }
void Room_EndCameras(CRoom* /*room*/) {}
void Room_StartCameras(CRoom* /*room*/) {}
void Room_CreatePhysicsWorld(CRoom* /*room*/) {}
void Room_CopyPhysicsWorld(CRoom* /*destination*/, const CRoom* /*source*/) {}
void Room_DestroyPhysicsWorld(CRoom* /*room*/) {}
void Room_ReadLayers(CRoom* /*room*/, const ChunkView& /*file*/, uint32_t /*layerDataOffset*/) {}
void Room_ReadSequences(CRoom* /*room*/, const ChunkView& /*file*/, uint32_t /*sequenceDataOffset*/) {}
void Room_CopyLayers(CRoom* /*destination*/, const CRoom* /*source*/) {}
void Room_StartLayers(CRoom* /*room*/) {}
void Room_SuspendLayers(CRoom* /*room*/) {}
void Room_ClearLayers(CRoom* /*room*/) {}
void Layer_AddInstance(CRoom* /*room*/, CInstance* /*instance*/) {}
int32_t Layer_GetDepth(const CLayer* /*layer*/) { return 0; }
void Layer_RefileInstance(CRoom* /*room*/, CInstance* /*instance*/) {}
