// Replaced by the particle and virtual-key subsystems' later work: until then
// rooms start and end without particle systems or on-screen keys.
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_ResetEffectParticles() {}
void Room_StartParticles(CRoom* /*room*/) {}
void Room_EndParticles(CRoom* /*room*/) {}
void Room_EndVirtualKeys(CRoom* /*room*/) {}
