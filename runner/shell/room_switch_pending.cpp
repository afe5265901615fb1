// Replaced by a later wave's particles and virtual keys and by W2.10's layer
// effects: until then rooms start and end without particle systems, effect
// methods or on-screen keys.
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_ResetEffectParticles() {}
void Room_StartParticles(CRoom* /*room*/) {}
void Room_EndParticles(CRoom* /*room*/) {}
void Room_BroadcastEffectMethod(CRoom* /*room*/, const char* /*method*/) {}
void Room_EndVirtualKeys(CRoom* /*room*/) {}
