// Replaced by the particle, virtual-key and layer-effect subsystems' later work:
// until then rooms start and end without particle systems, effect
// methods or on-screen keys.
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_ResetEffectParticles() {}
void Room_StartParticles(CRoom* /*room*/) {}
void Room_EndParticles(CRoom* /*room*/) {}
void Room_BroadcastEffectMethod(CRoom* /*room*/, const char* /*method*/) {}
void Room_EndVirtualKeys(CRoom* /*room*/) {}
