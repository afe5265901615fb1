// Rooms start with the engine effects' particles cleared.
#include "runner/particles/particle_effects.h"
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_ResetEffectParticles() { Effect_Clear(); }
