// Sequences as the rest of the runner sees them: their preparation at game
// start and their tables; the room's sequences get its events before the
// instances, advance once per step, and the sprite sequences' messages are
// dispatched after the step event.
#pragma once

#include <cstdint>

class CRoom;

// Resolves the event names the sequences of the game data carry.
bool Sequence_Prepare();
// Unroots every sequence, instance and animation curve and empties their tables.
void Sequence_FreeTables();
// The event for the room's sequences, which get it before the instances.
void Sequence_PerformRoomEvent(CRoom* room, int32_t type, int32_t subtype);
// Advances the room's sequences by a step.
void Sequence_UpdateRoom(CRoom* room);
// Delivers the sprite sequences' messages; the shell clears them after.
void Sequence_DispatchSpriteMessages();
void Sequence_ClearSpriteMessages();
