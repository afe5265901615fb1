// Replaced by a later wave's sequences: until then a room has none and there
// are no sprite-sequence messages; each entry point does nothing.
#include "runner/sequence/sequence.h"

void Sequence_PerformRoomEvent(CRoom* /*room*/, int32_t /*type*/, int32_t /*subtype*/) {}
void Sequence_UpdateRoom(CRoom* /*room*/) {}
void Sequence_DispatchSpriteMessages() {}
