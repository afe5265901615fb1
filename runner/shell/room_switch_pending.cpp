// Replaced by the particle subsystem's later work: until then rooms start and
// end without particle systems.
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_ResetEffectParticles() {}
void Room_StartParticles(CRoom* /*room*/) {}
void Room_EndParticles(CRoom* /*room*/) {}
