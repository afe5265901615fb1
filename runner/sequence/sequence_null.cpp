// Replaced by the later work on time lines and sequences: until then preparations
// succeed, there is nothing to free, a room has no sequences and there are no
// sprite-sequence messages.
#include "runner/sequence/sequence.h"

bool TimeLine_Prepare() { return true; }
void TimeLine_FreeAll() {}
bool Sequence_Prepare() { return true; }
void Sequence_FreeTables() {}
void Sequence_PerformRoomEvent(CRoom* /*room*/, int32_t /*type*/, int32_t /*subtype*/) {}
void Sequence_UpdateRoom(CRoom* /*room*/) {}
void Sequence_DispatchSpriteMessages() {}
