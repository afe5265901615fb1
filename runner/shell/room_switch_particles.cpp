// Particle systems follow the room changes; a new room starts without the
// engine effects' particles.
#include "runner/particles/particle_effects.h"
#include "runner/particles/particle_systems.h"
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_StartParticles(CRoom* room) { ParticleSystem_RoomStart(room); }
void Room_EndParticles(CRoom* room) { ParticleSystem_RoomEnd(room); }
void Room_ResetEffectParticles() { Effect_Clear(); }
