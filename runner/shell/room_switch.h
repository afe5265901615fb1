// Room switching beyond the entry points the start-up sequence and the frame call.
#pragma once

#include <cstdint>

class CRoom;

void Run_StartRoom(int32_t index, bool first);
void Run_EndRoom(bool gameEnding);
void Run_SetCurrentRoom(CRoom* room);
// Set once a room has been entered.
bool Run_RoomEntered();
