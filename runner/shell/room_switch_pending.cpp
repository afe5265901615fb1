// Replaced by the engine effects' and virtual-key subsystems' later work: until
// then rooms start without engine effects to clear and end without on-screen keys.
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_ResetEffectParticles() {}
void Room_EndVirtualKeys(CRoom* /*room*/) {}
