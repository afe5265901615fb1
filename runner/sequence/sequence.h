// Sequences as the rest of the runner sees them: their preparation at game
// start and their tables; the room's sequences get its events before the
// instances, advance once per step, and the sprite sequences' messages are
// dispatched before motion. Playback is built later; until then
// sequence_pending.cpp stands in for it.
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
// Dispatches the sprite sequences' messages and clears them.
void Sequence_DispatchSpriteMessages();
