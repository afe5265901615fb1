// A room in a saved game: its settings, backgrounds, views, legacy tiles,
// layers and both instance lists, as one record of typed values.
#pragma once

class CRoom;
class ValueStream;

// False, after the runtime error "ERROR: game_save unavailable for rooms
// using physics" and with nothing written, for a room with a physics world.
bool Room_SerializeState(CRoom* room, ValueStream* buffer);
// Reads a record into a new room. In the room about to be entered
// (isCurrent) the instances also join their objects' lists, the id table
// and their layers.
void Room_DeserializeState(CRoom* room, ValueStream* buffer, bool isCurrent);
