// Stands in for layers and physics worlds until they are built: a room has
// no layers and no world, and instances stand on no layer.
#include "runner/room/room_services.h"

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
