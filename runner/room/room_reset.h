// Puts the room layer's run-time state back as a fresh process has it.
#pragma once

// No current room (the room itself is its owner's to free), no cameras and
// the camera table at its first size, the layer id counters and target room
// at their start, the tile mask, the application surface and room drawing
// records at their defaults.
void Room_Reset();
