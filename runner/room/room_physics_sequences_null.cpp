// Replaced by the later work on sequences and physics world: until then a room
// has no room sequences and no world.
#include "runner/room/room.h"

void Room_CreatePhysicsWorld(CRoom* /*room*/) {}
void Room_CopyPhysicsWorld(CRoom* /*destination*/, const CRoom* /*source*/) {}
void Room_DestroyPhysicsWorld(CRoom* /*room*/) {}
void Room_ReadSequences(CRoom* /*room*/, const ChunkView& /*file*/, uint32_t /*sequenceDataOffset*/) {}
