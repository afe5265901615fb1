// Particle systems follow the room changes.
#include "runner/particles/particle_systems.h"
#include "runner/room/room.h"
#include "runner/shell/room_switch.h"

void Room_StartParticles(CRoom* room) { ParticleSystem_RoomStart(room); }
void Room_EndParticles(CRoom* room) { ParticleSystem_RoomEnd(room); }
