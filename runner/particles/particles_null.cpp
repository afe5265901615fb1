// Replaced by the later work on particle systems: until then there are none to
// start, update or shut down.
#include "runner/particles/particles.h"

void Particles_Startup() {}
void Particles_CreateTextures() {}
void Particles_Shutdown() {}
void Particles_UpdateAll() {}
