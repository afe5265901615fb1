// The driver's soak: random input every frame from a fixed seed, while the
// run walks a list of rooms in turn, a number of frames in each. At the end
// of every walk through the list the soak takes the totals it watches
// (soak_totals.h), always at the same point of the walk, and at the end of
// the run it checks that they stayed flat once the first walk (the warm-up:
// caches, pools and first-use tables) is behind it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoakSettings {
    uint32_t seed = 0;
    std::vector<std::string> rooms;  // by name, as the game's rooms are called
    int32_t visit = 0;               // frames in each room
};

// Reads "--soak-rooms a,b,c": false with a message for an empty name.
bool Soak_ParseRooms(const char* text, std::vector<std::string>* rooms);
void Soak_Start(const SoakSettings& settings);
// Between frames: the next frame's input, the room change and the totals.
void Soak_Frame();
// After the main loop: prints the figures; 0 when they stayed within their bounds.
int Soak_Finish();
