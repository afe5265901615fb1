// The pending room change's codes (g_NewRoomCode, runner/core/run_flags.h):
// what the frame does once it has run. A code of 0 or more is a room to go to.
#pragma once

#include <cstdint>

enum RoomCode : int32_t {
    ROOM_CODE_NONE = -1,      // no change
    ROOM_CODE_END = -100,     // end the game
    ROOM_CODE_RESTART = -200, // restart it from its first room
    ROOM_CODE_LOAD = -300,    // load the pending saved game
    ROOM_CODE_STOP = -400,    // stop at once (an aborting error)
};
