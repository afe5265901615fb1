// Replaced by the engine effects' later work: until then rooms start without
// engine effects to clear.
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_ResetEffectParticles() {}
