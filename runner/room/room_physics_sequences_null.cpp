// Replaced by the later work on sequences: until then a room has no room
// sequences.
#include "runner/room/room.h"

void Room_ReadSequences(CRoom* /*room*/, const ChunkView& /*file*/, uint32_t /*sequenceDataOffset*/) {}
